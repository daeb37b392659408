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

bool run_runner(const std::string &dir) {
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0 || !std::freopen("/dev/null", "w", stdout)) _exit(127);
        execl(PELMORIX_RUNNER, PELMORIX_RUNNER, "--script", "script.txt", static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void play(benchmark::State &state, const std::string &name, const std::string &script, double game_seconds) {
    std::string dir = prepare(name, script);
    for (auto _ : state)
        if (!run_runner(dir)) {
            state.SkipWithError("the runner failed");
            break;
        }
    state.counters["game_s_per_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsIterationInvariantRate);
}

// An hour of clicks on a flat board, one every 300 ms, with the timer off.
void hour_of_clicks(benchmark::State &state) {
    std::string script =
        "at 14000 click 50 193\nat 15000 click 200 110\nat 16000 click 200 188\n"
        "at 17000 click 400 40\nat 18000 click 140 30\n";
    long long t = 19000;
    for (; t < 19000 + 3600000LL; t += 300) script += "at " + std::to_string(t) + " click 320 100\n";
    script += "at " + std::to_string(t + 1000) + " key 27\n";
    play(state, "hour", script, static_cast<double>(t + 1000) / 1000.0);
}

// The README's example: the opening screens, a board, Esc.
void readme_example(benchmark::State &state) {
    play(state, "readme",
         "at 14000 click 400 40\nat 14500 click 140 30\nat 15000 click 300 100\nat 15500 shot board\n"
         "at 20000 key 27\n",
         20.0);
}

}  // namespace

BENCHMARK(hour_of_clicks)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(readme_example)->Unit(benchmark::kMillisecond)->UseRealTime();
