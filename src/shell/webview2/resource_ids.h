// Ids of the resources compiled into tallyforge.exe: read by windres for
// packaging/windows/tallyforge.rc.in and by the window code, so plain C.
#ifndef TALLYFORGE_SHELL_WEBVIEW2_RESOURCE_IDS_H
#define TALLYFORGE_SHELL_WEBVIEW2_RESOURCE_IDS_H

// The program's icon; Explorer shows the one of lowest id as the file's own.
#define TALLYFORGE_ICON 1

#endif
