/*
 * Lets std::unique_ptr give Xerces objects and strings back through the library's own release
 * calls, which the default delete would bypass.
 */
#pragma once
#include <xercesc/dom/DOMLSOutput.hpp>
#include <xercesc/dom/DOMLSSerializer.hpp>
#include <xercesc/util/XMLString.hpp>

#include <memory>

// Owners for what the parser library hands out to be released by the caller.
struct ReleaseSerializer {
    void operator()(XERCES_CPP_NAMESPACE::DOMLSSerializer* serializer) const noexcept { serializer->release(); }
};
using UniqueSerializer = std::unique_ptr<XERCES_CPP_NAMESPACE::DOMLSSerializer, ReleaseSerializer>;

struct ReleaseOutput {
    void operator()(XERCES_CPP_NAMESPACE::DOMLSOutput* output) const noexcept { output->release(); }
};
using UniqueOutput = std::unique_ptr<XERCES_CPP_NAMESPACE::DOMLSOutput, ReleaseOutput>;

struct ReleaseXmlText {
    // The library's release takes the address of a pointer and clears it; here that is the
    // parameter, a copy that ends with the call.
    void operator()(XMLCh* text) const noexcept { XERCES_CPP_NAMESPACE::XMLString::release(&text); }
};
using UniqueXmlText = std::unique_ptr<XMLCh, ReleaseXmlText>;
