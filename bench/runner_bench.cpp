// The runner itself, as a test drives it: a process that plays a script and
// ends. Reports game seconds per wall second (game_s_per_s).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// A folder with the data files and the script; the script's end in ms.
std::string prepare(const std::string &name, const std::string &script) {
    std::string dir = std::filesystem::temp_directory_path().string() + "/pelmorix-bench-" + name;
    std::filesystem::create_directories(dir);
    for (const char *file : {"pelmorix.img", "pelmorix.pcs"})
        std::filesystem::copy_file(std::string(PELMORIX_DATA_DIR) + "/" + file, dir + "/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    std::ofstream(dir + "/script.txt") << script;
    return dir;
}

bool run_runner(const std::string &dir, bool step) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) _exit(127);
        if (step)
            execl(PELMORIX_RUNNER, PELMORIX_RUNNER, "--script", "script.txt", "--step", static_cast<char *>(nullptr));
        else
            execl(PELMORIX_RUNNER, PELMORIX_RUNNER, "--script", "script.txt", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Each benchmark plays its script as the runner does (argument 0) and poll
// by poll with --step (argument 1), to show what the jumps are worth.
void play(benchmark::State &state, const std::string &name, const std::string &script, double game_seconds) {
    bool step = state.range(0) != 0;
    std::string dir = prepare(name, script);
    for (auto _ : state)
        if (!run_runner(dir, step)) {
            state.SkipWithError("the runner failed");
            break;
        }
    state.counters["game_s_per_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsIterationInvariantRate);
}

std::string at(long long ms, const std::string &event) { return "at " + std::to_string(ms) + " " + event + "\n"; }

// The options with the timer switched off, back at the first menu by 17 s.
const std::string timer_off = "at 14000 click 50 193\nat 15000 click 200 110\nat 16000 click 200 188\n";
constexpr long long hour_ms = 3600000;

// An hour left alone on a flat board of the clear family, the timer off.
void hour_alone_flat(benchmark::State &state) {
    std::string script = timer_off + "at 17000 click 400 40\nat 18000 click 140 30\n";
    long long end = 19000 + hour_ms;
    play(state, "alone-flat", script + at(end, "key 27"), static_cast<double>(end) / 1000.0);
}

// An hour left alone on a cube board, the timer off.
void hour_alone_cube(benchmark::State &state) {
    std::string script = timer_off + "at 17000 click 330 130\nat 18000 click 196 30\n";
    long long end = 19000 + hour_ms;
    play(state, "alone-cube", script + at(end, "key 27"), static_cast<double>(end) / 1000.0);
}

// An hour of clicks on a flat board, one every 300 ms, with the timer off.
void hour_of_clicks(benchmark::State &state) {
    std::string script = timer_off + "at 17000 click 400 40\nat 18000 click 140 30\n";
    long long t = 19000;
    for (; t < 19000 + hour_ms; t += 300) script += at(t, "click 320 100");
    play(state, "hour", script + at(t + 1000, "key 27"), static_cast<double>(t + 1000) / 1000.0);
}

// Ten timed series left to run out: a clear board each, past the score
// table, its 60 seconds, the time-up and back to the first menu; then quit.
void ten_timed_series(benchmark::State &state) {
    std::string script;
    long long t = 14000;
    for (int series = 0; series < 10; ++series, t += 72000)
        script += at(t, "click 400 40") + at(t + 500, "click 140 30") + at(t + 1000, "click 300 100") +
                  at(t + 70000, "click 300 100") + at(t + 71000, "click 300 100");
    play(state, "series", script + at(t, "click 600 195"), static_cast<double>(t + 1000) / 1000.0);
}

// The README's example: the opening screens, a board, Esc.
void readme_example(benchmark::State &state) {
    play(state, "readme",
         "at 14000 click 400 40\nat 14500 click 140 30\nat 15000 click 300 100\nat 15500 shot board\n"
         "at 20000 key 27\n",
         20.0);
}

}  // namespace

BENCHMARK(hour_alone_flat)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(hour_alone_cube)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(hour_of_clicks)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ten_timed_series)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readme_example)->ArgName("step")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
