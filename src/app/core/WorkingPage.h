#pragma once

// The three kinds of work, each a page of the window with its queue and a
// command of tonewright-cli, in the order of the window's tabs.
enum class WorkingPage {
    Encode = 0,  // WAV files into MP3 files
    Decode = 1,  // MPEG audio into WAV or raw files
    Convert = 2, // MP3 files into MP3 files, through a temporary WAV file
};
