#include "ParserSettings.h"

XERCES_CPP_NAMESPACE_USE

namespace {
// Entity references that one document may expand. Far above what real
// documents use, far below what exhausts memory through nested entities.
constexpr XMLSize_t kEntityExpansionLimit = 10000;
}  // namespace

void ApplySigningParserSettings(XercesDOMParser& parser, SecurityManager& limits)
{
    limits.setEntityExpansionLimit(kEntityExpansionLimit);
    parser.setDoNamespaces(true);
    parser.setExitOnFirstFatalError(true);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoSchema(false);
    parser.setCreateEntityReferenceNodes(true);
    parser.setIncludeIgnorableWhitespace(false);
    parser.setLoadExternalDTD(false);
    parser.setDisableDefaultEntityResolution(true);
    parser.setSecurityManager(&limits);
}
