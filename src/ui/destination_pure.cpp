#include "ui/destination_pure.h"

bool DestinationEntryPasses(const std::string& entry) {
  return entry.size() >= 2 && entry[0] >= 'A' && entry[0] <= 'Z' && entry[1] == ':';
}
