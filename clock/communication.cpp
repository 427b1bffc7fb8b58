#include "clock/communication.h"

CountDecision FollowTransmissions(Communication& communication, const TransmitEvent& event,
                                  std::chrono::minutes length, CountPhase phase) {
    // Quiet for the count's length ends the communication, whichever event shows it first.
    const bool ended = communication.Open && !communication.Transmitting &&
                       event.At - communication.QuietSince >= length;
    if (ended) {
        communication.Open = false;
    }
    switch (event.Kind) {
        case TransmitEventKind::TransmitOn: {
            const bool first = !communication.Open;
            communication.Open = true;
            communication.Transmitting = true;
            // The first transmission of a communication starts the count, and so does the first
            // one after ID NOW (the operator identifies in it) or after the count was stopped by
            // hand while the communication went on.
            return first || phase != CountPhase::Counting ? CountDecision::StartCount
                                                          : CountDecision::None;
        }
        case TransmitEventKind::TransmitOff:
            if (communication.Transmitting) {
                communication.Transmitting = false;
                communication.QuietSince = event.At;
            }
            break;
        case TransmitEventKind::TimePasses:
            break;
    }
    return ended ? CountDecision::GoIdle : CountDecision::None;
}
