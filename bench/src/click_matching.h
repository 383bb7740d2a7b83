// Pairs each click heard at the microphone with the same click heard at the speakers.
//
// The clicks are spaced irregularly, so a true pairing is one around which the neighbouring
// clicks line up too, at the same gaps; pairing a click with an earlier or later one puts
// its neighbours where no click is. The pairing with the most neighbours in line is the
// anchor; from it, each click after it and then each before it is paired with the speaker
// click nearest its expected place, the expectation following the last pairing so that
// drift and steps are followed, and a speaker click is used once at most.
#pragma once

#include <optional>
#include <vector>

struct MatchLimits {
    double shortestDelay = -0.02;  // seconds; below zero so that a recording of the same source twice pairs
    double longestDelay = 3.0;
    double inLine = 0.005;         // how far a neighbour may sit from where its gap puts it
    size_t neighbours = 3;         // on each side, looked at to judge a pairing
    double followTolerance = 0.12; // under half the shortest gap between clicks
    double recordingEnd = 0;       // clicks due after it are not counted
};

struct ClickPairing {
    std::vector<std::optional<double>> delays;  // per microphone click that was due, seconds
    int extra = 0;  // speaker clicks paired with nothing: repeated or stray sound
    int Lost() const;
    std::vector<double> Delays() const;
};

// Click times in seconds, in increasing order.
ClickPairing PairClicks(const std::vector<double>& microphone, const std::vector<double>& speakers,
                        const MatchLimits& limits);
