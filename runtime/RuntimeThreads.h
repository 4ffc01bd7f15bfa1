#pragma once

// Runs the destructors of the calling thread's values under every thread key
// the runtime made and gives the keys' TLS slots back. Called once, as the
// module unloads, after the last static destructor.
void ReleaseRuntimeThreadKeys() noexcept;
