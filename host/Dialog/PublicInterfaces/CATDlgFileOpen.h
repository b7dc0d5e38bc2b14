// The host's File > Open: a file dialog in which the user names a document file, which opens in a
// new current window (CATIIniInteractiveSession::Open on the session).
//
// The dialog is named "FileOpen" and holds the editor "FileName" (the file's path; a relative
// path is taken from the process's current folder, where the dialog starts) and OK and Cancel:
//   OK                      opens the file; when it cannot be opened, the box "FileOpenError"
//                           names the file and the dialog stays for another name;
//   Cancel, the close box   the dialog goes and nothing opens.
//
// The shell reaches it through the header "CATFileOpenHdr" (command class "CATFileOpenCmd"):
// `command CATFileOpenHdr`, then `in FileOpen`, `set FileName PATH` and `ok` in a session script.
#ifndef CATDlgFileOpen_h
#define CATDlgFileOpen_h

class CATDlgDialog;

// Opens the dialog (shown); it destroys itself when it ends.
CATDlgDialog* CATDlgOpenFileOpen();

// Creates the header "CATFileOpenHdr" once (kept with the workbench's headers).
void CATDlgCreateFileOpenHeader();

#endif
