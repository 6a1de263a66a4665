#pragma once

// The engine priority (0 lowest, 2 normal, 4 highest) for the index chosen in
// the decoder's priority list "Highest", "High", "Normal", "Low", "Lowest";
// no choice (-1) or any other index gives 2.
int DecoderPriority(int priorityIndex);
