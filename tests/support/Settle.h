#pragma once

class FakeService;
class KeltoApi;

// Runs the event loop until one turn of it delivers no queued call, no deletion put off, no layout
// request and no event the program posted itself (timers and paints, which animations repeat,
// aside): the work already set off has run. False when that does not happen within the time.
bool drainEvents(int timeoutMs = 10000);

// Waits until the service writes no reply, every request the client sent has reached it and every
// reply of the client is finished but those the service holds, and the client's reading thread is
// idle; then drains the events: what the answers set off has run, and a request sent by mistake
// is in the service's log. A check that something did not happen (a late answer changed nothing,
// a second press sent nothing) means something only after this; a fixed wait may end first.
// False on timeout (a stream kept open never settles).
bool settleAnswers(const FakeService& service, const KeltoApi& api, int timeoutMs = 10000);
