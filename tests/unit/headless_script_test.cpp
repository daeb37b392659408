#include <gtest/gtest.h>

#include "virtual_pc.h"

namespace {

std::vector<vpc_event> parse(const std::string &text) {
    std::vector<vpc_event> events;
    std::string error;
    EXPECT_TRUE(vpc_parse_script(text, events, error)) << error;
    return events;
}

std::string error_of(const std::string &text) {
    std::vector<vpc_event> events;
    std::string error;
    EXPECT_FALSE(vpc_parse_script(text, events, error)) << text;
    return error;
}

}  // namespace

TEST(HeadlessScript, EventsInTheirVirtualMicroseconds) {
    auto events = parse(
        "# a comment\n"
        "at 10 click 100 50   # clicks are a move, a down and an up 20 ms later\n"
        "\n"
        "at 40 key 0 81 27\n"
        "at 50 text  Zed 9\r\n"
        "at 60 down right\n"
        "at 70 shot menu\n");
    ASSERT_EQ(events.size(), 3u + 3u + 5u + 1u + 1u);
    EXPECT_EQ(events[0].type, vpc_move);
    EXPECT_EQ(events[0].a, 100);
    EXPECT_EQ(events[1].type, vpc_down);
    EXPECT_EQ(events[1].at_us, 10000);
    EXPECT_EQ(events[2].type, vpc_up);
    EXPECT_EQ(events[2].at_us, 30000);
    EXPECT_EQ(events[4].a, 81);
    std::string typed;
    for (int i = 6; i < 11; ++i) typed += static_cast<char>(events[i].a);
    EXPECT_EQ(typed, "Zed 9");  // no leading blank, no CR
    EXPECT_EQ(events[11].a, 2);
    EXPECT_EQ(events[12].name, "menu");
}

TEST(HeadlessScript, MistakesNameTheirLine) {
    EXPECT_EQ(error_of("at 5 move 1\n"), "line 1: expected X Y");
    EXPECT_EQ(error_of("at 5 move 1 2\nat 4 up left\n"), "line 2: times must not go down");
    EXPECT_EQ(error_of("at 5 move 1 2 3\n"), "line 1: unexpected words after the event");
    EXPECT_EQ(error_of("at 5 key 300\n"), "line 1: key codes are 0-255");
    EXPECT_EQ(error_of("at 5 key 13 x\n"), "line 1: key codes are 0-255");
    EXPECT_EQ(error_of("at 5 down middle\n"), "line 1: expected left or right");
    EXPECT_EQ(error_of("at 5 shot ../x\n"), "line 1: expected a shot name");
    EXPECT_EQ(error_of("at 99999999999999999999 up left\n"), "line 1: expected \"at MS\"");
    EXPECT_EQ(error_of("5 up left\n"), "line 1: expected \"at MS\"");
    EXPECT_EQ(error_of("at 5 wiggle\n"), "line 1: unknown event");
    EXPECT_EQ(error_of("at 5 key 0\n"), "line 1: an extended key is 0 and a code of 1-255");
    EXPECT_EQ(error_of("at 5.1234 up left\n"), "line 1: expected \"at MS\"");
    EXPECT_EQ(error_of("at 5. up left\n"), "line 1: expected \"at MS\"");
    EXPECT_EQ(error_of("at 1 text " + std::string(5000, 'a') + "\n"), "line 1: line too long");
    // An empty text of a CRLF line types no Enter.
    EXPECT_EQ(error_of("at 1 text \r\n"), "line 1: expected a text");
}

// A position past the driver's 16 bits is its edge, however far past.
TEST(HeadlessScript, FarPositionsStopAtTheEdge) {
    auto events = parse("at 1 move 4294967935 -80000000\nat 2 click -70000 2147483648\n");
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].a, 32767);
    EXPECT_EQ(events[0].b, -32768);
    EXPECT_EQ(events[1].a, -32768);
    EXPECT_EQ(events[1].b, 32767);
}

TEST(HeadlessScript, RecordedTimesKeepTheirMicroseconds) {
    auto events = parse("# pelmorix-headless --clock 5\nat 12.5 down left\nat 12.507 up left\n");
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at_us, 12500);
    EXPECT_EQ(events[1].at_us, 12507);
}

// A position past 16 bits is clamped as the driver clamps it, never wrapped
// onto the screen: 4294967696 is not 400.
TEST(HeadlessScript, PositionsAreClampedNotWrapped) {
    struct {
        const char *line;
        int x, y;
    } cases[] = {
        {"at 0 click 4294967696 40\n", 32767, 40},
        {"at 0 move -4294967 4294967336\n", -32768, 32767},
        {"at 0 move 65936 -65496\n", 32767, -32768},
    };
    for (const auto &c : cases) {
        auto events = parse(c.line);
        ASSERT_FALSE(events.empty()) << c.line;
        EXPECT_EQ(events[0].a, c.x) << c.line;
        EXPECT_EQ(events[0].b, c.y) << c.line;
    }
}

// However many events a script's lines hold, past the bound it is refused
// at the line that crosses it.
TEST(HeadlessScript, AScriptOfTooManyEventsIsRefused) {
    std::string line = "at 1 text " + std::string(4000, 'a') + "\n";
    std::string text;
    for (size_t i = 0; i * 4000 <= vpc_max_script_events; ++i) text += line;
    size_t crossing = vpc_max_script_events / 4000 + 1;
    EXPECT_EQ(error_of(text), "line " + std::to_string(crossing) + ": more than " +
                                  std::to_string(vpc_max_script_events) + " events in the scripts");
}
