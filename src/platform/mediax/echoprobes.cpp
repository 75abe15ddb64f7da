/*
 * Keeps the probe names in order of registration behind one lock, so the newest is the last entry.
 */
#include "platform/mediax/echoprobes.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace echoprobes {

namespace {
std::mutex lock;  // guards names and next
std::vector<std::string> names;
unsigned next = 0;
}  // namespace

std::string Register() {
  std::lock_guard<std::mutex> guard(lock);
  std::string name = "velora-echo-" + std::to_string(next++);
  names.push_back(name);
  return name;
}

void Unregister(const std::string& name) {
  std::lock_guard<std::mutex> guard(lock);
  // An unknown name changes nothing. Once the newest is removed, the one registered before it
  // becomes the newest again.
  names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

std::string Newest() {
  std::lock_guard<std::mutex> guard(lock);
  return names.empty() ? std::string() : names.back();
}

}  // namespace echoprobes
