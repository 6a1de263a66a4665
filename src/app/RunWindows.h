#pragma once

class FileRun;
class QWidget;
class DecodeProgressWindow;

// Shows a run of a batch that works on one file at a time in the progress
// windows, as it starts: an encoder run in a fresh encoding window over the
// main window (it opens when the encoder starts and goes with the run), a
// decode in the decoding window, a conversion's decode stage in the decoding
// window and its encode stage in an encoding window. The boxes of a run's
// stage carry the stage's word ("Decoding", "Encoding") in their title bar.
void ShowRunAlone(FileRun &run, DecodeProgressWindow *decodingWindow, QWidget *mainWindow);
