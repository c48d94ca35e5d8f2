/*
 * Asks a PulseAudio server, over a threaded main loop, what it holds of this process's streams. A
 * start must succeed before requests do anything; a request lists the server's sink inputs,
 * onSinkInput keeps the largest figure, and the end of the list delivers it. The answer's fields
 * are touched only under the loop's lock, which the library also holds while it runs callbacks.
 */
#include "audio/linux/pulse_latency.h"

#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

pa_threaded_mainloop* mainloop = nullptr;
pa_context* context = nullptr;
std::atomic<bool> awaiting{false};

// Filled while one answer arrives, on the connection's thread.
void (*pendingCallback)(double) = nullptr;
double heldSeconds = 0.0;
bool foundStream = false;

void onContextState(pa_context* c, void*) {
  switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      pa_threaded_mainloop_signal(mainloop, 0);
      break;
    default:
      break;
  }
}

bool ownStream(const pa_sink_input_info* info) {
  const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  return pid != nullptr && std::strtol(pid, nullptr, 10) == static_cast<long>(getpid());
}

void onSinkInput(pa_context*, const pa_sink_input_info* info, int eol, void*) {
  if (eol == 0 && info != nullptr) {
    if (ownStream(info) && !info->corked) {
      const double seconds = static_cast<double>(info->buffer_usec + info->sink_usec) / 1e6;
      // The longest of the streams counts: 40000 + 20000 microseconds gives 0.06 s, and a second
      // stream at 0.05 s leaves it.
      if (!foundStream || seconds > heldSeconds) heldSeconds = seconds;
      foundStream = true;
    }
    return;
  }
  // An answer with no uncorked stream of this process reports nothing, but the end still frees the
  // way for the next request.
  if (foundStream && pendingCallback != nullptr) pendingCallback(heldSeconds);
  awaiting = false;
}

}  // namespace

bool startPulseLatencyWatch() {
  mainloop = pa_threaded_mainloop_new();
  if (mainloop == nullptr) return false;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Ombrevalisse latency");
  context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(mainloop), nullptr, properties);
  pa_proplist_free(properties);
  if (context == nullptr) {
    stopPulseLatencyWatch();
    return false;
  }
  pa_context_set_state_callback(context, onContextState, nullptr);
  if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    stopPulseLatencyWatch();
    return false;
  }
  // Held from before the thread starts until the wait, which releases it while asleep, so that no
  // state change is signalled unseen.
  pa_threaded_mainloop_lock(mainloop);
  if (pa_threaded_mainloop_start(mainloop) < 0) {
    pa_threaded_mainloop_unlock(mainloop);
    stopPulseLatencyWatch();
    return false;
  }
  pa_context_state_t state;
  while ((state = pa_context_get_state(context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state)) {
    pa_threaded_mainloop_wait(mainloop);
  }
  pa_threaded_mainloop_unlock(mainloop);
  if (state == PA_CONTEXT_READY) return true;
  // No server: the connection's thread has nothing to do.
  stopPulseLatencyWatch();
  return false;
}

void stopPulseLatencyWatch() {
  if (mainloop == nullptr) return;
  // Stopping joins the thread, so it must be called without the loop's lock; after it the context
  // can be torn down without locking.
  pa_threaded_mainloop_stop(mainloop);
  if (context != nullptr) {
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
  }
  pa_threaded_mainloop_free(mainloop);
  mainloop = nullptr;
  // An answer cut off by the stop would otherwise block the requests after a new start.
  awaiting = false;
}

void requestPulseLatency(void (*onLatency)(double seconds)) {
  if (context == nullptr || awaiting.exchange(true)) return;
  pa_threaded_mainloop_lock(mainloop);
  pendingCallback = onLatency;
  heldSeconds = 0.0;
  foundStream = false;
  pa_operation* operation = pa_context_get_sink_input_info_list(context, onSinkInput, nullptr);
  if (operation != nullptr) {
    pa_operation_unref(operation);
  } else {
    // No answer will come to clear the flag.
    awaiting = false;
  }
  pa_threaded_mainloop_unlock(mainloop);
}
