#pragma once
#include "ErrorReporter.h"

// The guard's rows for Xerces-C's and xml-security-c's exceptions, which
// carry their own text: called inside a catch block, reports the exception
// being handled with that text and answers true when it is one of theirs.
bool ReportXmlLibraryException(CErrorReporter& errors) noexcept;
