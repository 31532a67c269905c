// How a file name of the host ledger becomes a path of this machine. The
// ledger writes DOS names in Shift-JIS ("C:\KAKEI\LEDGRIX.DAT"): here every
// real "\" is a "/", a drive letter stands for the directory named by the
// variable LEDGRIX_DRIVE_<letter>, each component is converted to the
// locale's code set, and a component that is not there as written is found
// case-insensitively, as DOS would have found it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The last character of the Shift-JIS text is a "/" or a real "\" (not the
// trail byte of a double-byte character such as "ソ" or "表").
bool ends_in_path_separator(std::string_view cp932);

// Two Shift-JIS names are equal when only the case of single-byte ASCII
// letters differs. Trail bytes of double-byte characters are compared
// exactly, although some of them have the values of ASCII letters.
bool same_name_ignoring_case(std::string_view a_cp932, std::string_view b_cp932);

// A name taken apart: the root it hangs from, as a path of this machine ("" for
// a relative name, "/" for an absolute one, a drive's directory with a
// trailing "/"), and its components in Shift-JIS. Empty components (from
// "//" or a trailing separator) are left out.
struct HostName {
  std::string root;
  std::vector<std::string> components;
};

// False when the name is drive-qualified ("X:...") and LEDGRIX_DRIVE_X is
// not set or empty: such a name names no file of this machine.
bool split_host_name(const char* cp932_name, HostName& out);

// For a drive-qualified name whose drive has no directory here, the variable
// that would give it one ("LEDGRIX_DRIVE_X", X upper case); otherwise "".
std::string missing_drive_variable(std::string_view cp932_name);

// True when the name is its own path as written, so that it needs no
// splitting: ASCII (the same in every code set), no drive, no backslash, no
// empty component and no trailing separator. Month files are opened by the
// thousand, and nearly all their names are of this kind.
bool host_name_is_path(const char* cp932_name);

// The path as written: the root and the components, each converted to the
// locale's code set (a component that does not convert stays as it is).
std::string host_path_as_written(const HostName& name);

// The path found by matching each component against its directory: an entry
// of exactly the written name wins, otherwise exactly one entry that differs
// only in the case of ASCII letters. False when a component has no match or
// more than one.
bool find_host_path(const HostName& name, std::string& path);

// The directory that a DataDir names, as a path of this machine: as written
// when that exists, else found as find_host_path finds it; "." for an empty
// (relative, componentless) one. False when it names none.
bool find_host_directory(const char* cp932_directory, std::string& path);
