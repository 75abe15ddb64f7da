#pragma once
// The echo probes of the streams this process plays. The echo canceller of
// the own microphone pairs with one probe by name when it starts: the newest
// stream being received, whose sound is what the microphone hears back.

#include <string>

namespace echoprobes {

// A new unique probe name, registered until Unregister.
std::string Register();
void Unregister(const std::string& name);
// The most recently registered probe still in use; empty when none.
std::string Newest();

}  // namespace echoprobes
