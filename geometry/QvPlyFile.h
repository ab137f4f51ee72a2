// A small callback-driven PLY reader: the header is read first, then the
// caller registers one callback per property it wants, then the body is read
// and every wanted value is handed to its callback in file order. Covers the
// ASCII, binary little-endian and binary big-endian formats, scalar and list
// properties of every PLY type (char, uchar, short, ushort, int, uint, float,
// double and their int8 ... float64 spellings).
//
// Lists are delivered as their length (value index -1) followed by each
// entry (value index 0, 1, ...). A callback that returns 0 stops the read,
// which then fails. ASCII values of a property without a callback are
// passed over as words, unread (a list's length is still read). A byte-order
// mark before "ply" is passed over.
#pragma once

#include <string>

namespace qvply {

struct PlyFile;
struct PlyElement;
struct PlyProperty;
struct PlyArgument;

using PlyReadCallback = int (*)(PlyArgument* argument);
// Receives a one-line description of what went wrong.
using PlyErrorCallback = void (*)(const char* message, void* userData);

// Opens the file; null when it cannot be opened. errorCallback may be null.
PlyFile* ply_open(const char* path, PlyErrorCallback errorCallback, void* errorUserData);
// Reads and checks the header; 0 on failure.
int ply_read_header(PlyFile* file);
// Registers the callback of one property. Returns the number of instances of
// the element, or 0 when the element or the property does not exist.
long ply_set_read_cb(PlyFile* file, const char* element, const char* property,
                     PlyReadCallback callback, void* userData, long userInteger);
// Reads the body; 0 on failure (short or malformed file, or a callback that
// returned 0).
int ply_read(PlyFile* file);
// Releases the handle; accepts null.
int ply_close(PlyFile* file);
// The message of the last failure of this file ("" when none).
const char* ply_last_error(const PlyFile* file);

// The elements of the header in file order: the first after null, the next
// after element; null past the last.
const PlyElement* ply_get_next_element(const PlyFile* file, const PlyElement* element);
// An element's name and number of instances. Any out argument may be null.
int ply_get_element_info(const PlyElement* element, const char** name, long* instances);

// Inside a callback. Any out argument may be null.
int ply_get_argument_element(const PlyArgument* argument, const PlyElement** element,
                             long* instanceIndex);
int ply_get_argument_property(const PlyArgument* argument, const PlyProperty** property,
                              long* length, long* valueIndex);
int ply_get_argument_user_data(const PlyArgument* argument, void** userData, long* userInteger);
double ply_get_argument_value(const PlyArgument* argument);

}  // namespace qvply
