#pragma once
#include <xercesc/util/XercesDefs.hpp>

// XAdES's names, as the signer writes them and the verifier reads them.
inline constexpr XMLCh kXadesNamespace[] = u"http://uri.etsi.org/01903/v1.3.2#";
inline constexpr XMLCh kXades141Namespace[] = u"http://uri.etsi.org/01903/v1.4.1#";
// The Type of the reference to SignedProperties.
inline constexpr XMLCh kSignedPropertiesType[] = u"http://uri.etsi.org/01903#SignedProperties";
