// The error numbers of the station, in the system's numbering: the platform's file and device
// operations return them, the error handler (core/errors) shows and acts on them. Every use names
// one of these; no other file defines an error number.
#pragma once

namespace kelm::platform {

constexpr int ErrSyntax = 2;           // a command the station could not read
constexpr int ErrDeviceTimeout = 24;   // a device that took no data for too long
constexpr int ErrDeviceFault = 25;     // a device gone, or a glitch that did not clear
constexpr int ErrOutOfPaper = 27;      // the last of the device faults
constexpr int ErrBadFileNumber = 52;
constexpr int ErrFileNotFound = 53;
constexpr int ErrDeviceIo = 57;        // a passing input/output glitch: the operation is retried
constexpr int ErrDiskFull = 61;        // no room left on the disk: retrying does not help
constexpr int ErrPastEnd = 62;         // a file that ends before all its lines were read
// A file that would grow past the size limit the system sets for the station (ulimit -f): a number
// of its own, so that a save refused by the limit says so instead of passing for a device glitch
// that is retried.
constexpr int ErrFileTooLarge = 63;
constexpr int ErrBadFileName = 64;
constexpr int ErrBufferOverflow = 69;  // input dropped because the station's buffer was full
constexpr int ErrReadOnly = 70;        // the file or its directory may not be written
constexpr int ErrPathNotFound = 76;

}  // namespace kelm::platform
