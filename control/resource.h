// Resource identifiers of the module (shared by the .rc file and the code).
#pragma once

#define IDS_QUILLFORGEPENNAAX             1    // "QuillforgePennaAX Control"
#define IDS_QUILLFORGEPENNAAX_PPG         2    // "QuillforgePennaAX Property Page"
#define IDS_QUILLFORGEPENNAAX_PPG_CAPTION 200  // "General"

#define IDD_ABOUTBOX_QUILLFORGEPENNAAX 1
#define IDD_PROPPAGE_QUILLFORGEPENNAAX 200

#define IDB_QUILLFORGEPENNAAX 1
#define IDI_ABOUTDLL          1

#define IDR_TYPELIB  1
#define IDR_MANIFEST 2
#define IDR_VERSION  1
