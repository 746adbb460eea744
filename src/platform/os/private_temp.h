#pragma once
// A private temporary folder: created anew below the system temporary folder with a
// unique name per process and owner-only rights (0700), so no other user can read,
// plant or replace files in it.
#include <string>

// Creates "<system temp>/<prefix>-XXXXXX" and returns its path; "" when it fails.
std::string CreatePrivateTempFolder(const std::string& prefix);
