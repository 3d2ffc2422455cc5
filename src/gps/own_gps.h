// The own GPS on the aux port, read as steps of the main loop: every `readPeriod` seconds a read
// begins ("Getting NMEA fix... "), the sentences are taken as they arrive, each handed to the NMEA
// handler for the own row, and the read ends when its fix is complete (a position and a course) or
// 3 s after it began. Nothing waits for a sentence: a GPS that never completes a fix, one that
// stalls or one that never ends a line costs the loop no more than the bytes it sends. Between
// reads the sentences are dropped (only a line still coming is kept for the next read); while the
// satellite page is shown it reads the GPS itself.
// Called by: the main loop (each pass and the loop's duties while the operator is asked).
#pragma once

namespace kelm {

// Seconds a read waits for a complete fix before it ends without one.
constexpr float GpsReadSeconds = 3;
// Longest text kept without a line end (an NMEA sentence is at most 82 characters).
constexpr int GpsLineLimit = 512;

// The step: takes what the aux port received and acts on it.
void OwnGpsStep(float readPeriod);
// Seconds until the step has work (the next read, the end of one, a sentence waiting).
float OwnGpsSecondsToNextStep(float readPeriod);

}  // namespace kelm
