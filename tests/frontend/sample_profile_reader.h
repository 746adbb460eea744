#pragma once
// Reads a profile the program saved, in-process through the real profile engine on the
// sample's data (kept apart from program_process.h, whose helper shares the storage
// folder's name).
#include <string>

// "" when the profile loads whole (its vignette records up to the end mark included);
// otherwise what went wrong.
std::string ReadSampleProfile(const std::string& sampleFolder, const std::string& storageFolder,
                              const std::string& name);
