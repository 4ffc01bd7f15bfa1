#pragma once

// The two XML libraries' process-wide state, brought up once per load of the
// module. Stop terminates only what Start completed, so a repeated stop, or
// one after a failed start, releases nothing a second time.
namespace XmlLibraries {
void Start();          // Xerces-C, then xml-security-c with its CryptoAPI provider; throws on failure
void Stop() noexcept;  // xml-security-c, then Xerces-C
}  // namespace XmlLibraries
