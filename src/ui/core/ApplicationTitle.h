#pragma once

#include <QString>

// The application's title: the word a batch shows while it runs ("Encoding",
// "Decoding") and the main window's caption otherwise; message boxes carry it
// in their title bar. It lives on the application object, apart from Qt's
// application display name on purpose: on X11, Qt appends the display name to
// every window title that does not end with it, and each window's title must
// read exactly as the program sets it. Before any title is set, it is the
// application's name. User-interface thread only.
void SetApplicationTitle(const QString &title);
QString ApplicationTitle();
