// A record's events given to the PC in their order, on any host.
#include <algorithm>
#include <climits>

#include "pc_model.h"
#include "record_script.h"

int64_t feed_next_at(const script_feed &feed) {
    int64_t at = INT64_MAX;
    if (feed.next_entry < feed.script.entries.size()) at = feed.script.entries[feed.next_entry].at_us;
    if (!feed.ups_due.empty()) at = std::min(at, feed.ups_due.front());
    return at;
}

int feed_next(script_feed &feed) {
    int64_t at = feed_next_at(feed);
    if (at == INT64_MAX) return -1;
    if (!feed.ups_due.empty() && feed.ups_due.front() == at) {
        feed.ups_due.erase(feed.ups_due.begin());
        pc_button(1, false);
        return -1;
    }
    const vpc_script_entry &e = feed.script.entries[feed.next_entry++];
    switch (static_cast<vpc_event_type>(e.type)) {
        case vpc_click:
            pc_move(e.a, e.b);
            pc_button(1, true);
            feed.ups_due.push_back(e.at_us + click_us);
            break;
        case vpc_move:
            pc_move(e.a, e.b);
            break;
        case vpc_down:
            pc_button(e.a, true);
            break;
        case vpc_up:
            pc_button(e.a, false);
            break;
        case vpc_key:
            // An extended key may come as two codes, 0 and then its scan code.
            if (e.a == 0) {
                feed.extended = true;
            } else {
                pc_key(static_cast<uint16_t>(feed.extended ? e.a << 8 : e.a));
                feed.extended = false;
            }
            break;
        case vpc_shot:
            return e.a;
    }
    return -1;
}
