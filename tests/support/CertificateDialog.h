#pragma once
#include "BoxWatcher.h"

#include <string>

// Handlers for the system's certificate selection dialog (the dialog with a
// certificate list); other dialogs are left to the watcher.
// Selects the certificate listed under that common name and presses OK.
BoxWatcher::Handler ChooseCertificate(std::wstring subject);
// Presses Cancel.
BoxWatcher::Handler CancelCertificateDialog();
