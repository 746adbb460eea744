#pragma once
// A saved profile made by the real profile engine on the sample's data, in a storage
// folder of the test's choosing (kept apart from program_process.h, whose helper shares
// the storage folder's name).
#include <string>

void MakeSampleProfile(const std::string& sampleFolder, const std::string& storageFolder, const std::string& name);
// The same with the screen-set copies a new game puts into the profile's folder.
void MakeSampleProfileWithCopies(const std::string& sampleFolder, const std::string& storageFolder,
                                 const std::string& name);
