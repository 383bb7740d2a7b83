/*
 * Pairs click times from the microphone with those on the speakers when the delay between them is
 * unknown and clicks may be lost or added. PairClicks first seeks an anchor, the pair whose delay
 * the most neighbouring clicks confirm. A Follower then walks from it to both ends, letting the
 * expected delay move with each pair found. Speaker clicks left over are counted as extra.
 */
#include "click_matching.h"

#include <algorithm>
#include <cmath>

namespace {

// The fewest neighbours in line before a pairing is believed.
constexpr int kLeastInLine = 2;

struct Anchor {
    double delay;
    size_t click;
};

bool HasClickNear(const std::vector<double>& sorted, double at, double tolerance) {
    // Needs sorted times: the first click not below the window's start is the only one to test, as
    // later ones lie further out.
    auto next = std::lower_bound(sorted.begin(), sorted.end(), at - tolerance);
    return next != sorted.end() && *next <= at + tolerance;
}

int NeighboursInLine(const std::vector<double>& microphone, const std::vector<double>& speakers, size_t click,
                     double delay, const MatchLimits& limits) {
    int inLine = 0;
    // Held at 0, since the unsigned subtraction would wrap for the earliest clicks.
    size_t first = click >= limits.neighbours ? click - limits.neighbours : 0;
    size_t last = std::min(microphone.size() - 1, click + limits.neighbours);
    for (size_t other = first; other <= last; ++other)
        if (other != click && HasClickNear(speakers, microphone[other] + delay, limits.inLine)) ++inLine;
    return inLine;
}

std::optional<Anchor> FindAnchor(const std::vector<double>& microphone, const std::vector<double>& speakers,
                                 const MatchLimits& limits) {
    std::optional<Anchor> best;
    // One below the least, so that the strict comparison accepts two neighbours in line but not
    // one. On a tie the earlier pair stays.
    int bestInLine = kLeastInLine - 1;
    for (size_t click = 0; click < microphone.size(); ++click)
        for (double played : speakers) {
            double delay = played - microphone[click];
            if (delay < limits.shortestDelay || delay > limits.longestDelay) continue;
            int inLine = NeighboursInLine(microphone, speakers, click, delay, limits);
            if (inLine > bestInLine) {
                bestInLine = inLine;
                best = Anchor{delay, click};
            }
        }
    return best;
}

// Holds references to the caller's lists, limits and pairing, which must outlive it. The marks of
// used speaker clicks are shared by both walks, so no speaker click is paired twice.
class Follower {
public:
    Follower(const std::vector<double>& microphone, const std::vector<double>& speakers, const MatchLimits& limits,
             ClickPairing& pairing)
        : microphone_(microphone), speakers_(speakers), limits_(limits), pairing_(pairing), used_(speakers.size(), false) {}

    // Pairs the clicks from first towards end (one past the last; end below first goes back).
    void Follow(size_t first, long step, size_t count, double expected) {
        // The count ends the loop, not the index: going back, the index wraps below 0 after the
        // last step but is not used again.
        for (size_t click = first, done = 0; done < count; click = static_cast<size_t>(static_cast<long>(click) + step), ++done) {
            std::optional<size_t> nearest = Nearest(microphone_[click] + expected);
            if (!nearest) continue;
            used_[*nearest] = true;
            // The next click is sought at this one's delay, so a slow drift may add up to more
            // than the tolerance. After a lost click the last known delay is kept.
            expected = speakers_[*nearest] - microphone_[click];
            pairing_.delays[click] = expected;
        }
    }

    int Unused() const {
        int unused = 0;
        for (size_t i = 0; i < speakers_.size(); ++i)
            if (!used_[i] && speakers_[i] < limits_.recordingEnd - limits_.followTolerance) ++unused;
        return unused;
    }

private:
    std::optional<size_t> Nearest(double at) const {
        std::optional<size_t> nearest;
        for (size_t i = 0; i < speakers_.size(); ++i) {
            double miss = std::fabs(speakers_[i] - at);
            if (!used_[i] && miss <= limits_.followTolerance && (!nearest || miss < std::fabs(speakers_[*nearest] - at)))
                nearest = i;
        }
        return nearest;
    }

    const std::vector<double>& microphone_;
    const std::vector<double>& speakers_;
    const MatchLimits& limits_;
    ClickPairing& pairing_;
    std::vector<bool> used_;
};

}  // namespace

int ClickPairing::Lost() const {
    return static_cast<int>(std::count_if(delays.begin(), delays.end(), [](const auto& delay) { return !delay; }));
}

std::vector<double> ClickPairing::Delays() const {
    std::vector<double> found;
    for (const auto& delay : delays)
        if (delay) found.push_back(*delay);
    return found;
}

ClickPairing PairClicks(const std::vector<double>& microphone, const std::vector<double>& speakers,
                        const MatchLimits& limits) {
    ClickPairing pairing;
    std::optional<Anchor> anchor = FindAnchor(microphone, speakers, limits);
    double expected = anchor ? anchor->delay : 0;
    // Counts the microphone clicks whose answer, with its tolerance, fits before the recording's
    // end; later ones are not held to be lost. Without an anchor the delay is taken as 0, and each
    // click due stays unpaired.
    size_t due = 0;
    while (due < microphone.size() && microphone[due] + expected + limits.followTolerance <= limits.recordingEnd) ++due;
    // Sized before any walk, because Follow writes into it by index.
    pairing.delays.assign(due, std::nullopt);
    Follower follower(microphone, speakers, limits, pairing);
    if (anchor && anchor->click < due) {
        follower.Follow(anchor->click, 1, due - anchor->click, anchor->delay);
        // The backward walk starts from the delay found at the anchor, not from where the forward
        // walk ended.
        double back = pairing.delays[anchor->click].value_or(anchor->delay);
        if (anchor->click > 0) follower.Follow(anchor->click - 1, -1, anchor->click, back);
    }
    pairing.extra = follower.Unused();
    return pairing;
}
