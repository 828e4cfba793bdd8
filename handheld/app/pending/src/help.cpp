// Least form of ShowHelpTopic: there is no help viewer to start yet, so
// the topic is only recorded.
#include <atomic>

#include "qarnhh/pending.h"

namespace {
std::atomic<int> g_topic{-1};
}

int ShowHelpTopic(void*, int topic) {
  g_topic.store(topic);
  return 1;
}
int PendingLastHelpTopic() { return g_topic.load(); }
