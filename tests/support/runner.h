// Drives the headless runner from an end-to-end test: a fresh folder with the
// data files, a script, and everything the run left behind.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct run_options {
    std::vector<std::string> args;  // extra runner arguments
    bool copy_img = true;           // put pelmorix.img into the folder
    bool copy_pcs = true;           // put pelmorix.pcs into the folder
};

struct run_result {
    int status = -1;
    std::string out, err;
    std::vector<std::string> trace;  // "MS EVENT" lines
    std::string dir;                 // the run's folder (shots in dir/shots)
};

// Starts the runner in dir, whose script and data files are in place, with
// these arguments. prepare, when given, runs in the child just before it
// becomes the game (a resource limit, say).
pid_t spawn_runner(const std::string &dir, const std::vector<std::string> &args, void (*prepare)() = nullptr);
// Waits for a spawned runner; its exit status, or 128 + the signal.
int wait_runner(pid_t pid);

// A fresh, empty folder named after the running test (and the tag).
std::string fresh_run_dir(const std::string &tag = "");

// For a test that runs the game as another user, who may not reach the build
// tree (a clone in a private folder): a fresh folder under /tmp that anyone
// may enter, holding a copy of the runner and of the data files. A run in a
// folder made here starts that copy. Removed when the tests end.
std::string reachable_folder();
// A fresh folder in it named after the running test (and the tag), mode 0777.
std::string reachable_run_dir(const std::string &tag = "");

// Runs the game in dir with the script; the trace and shots are collected.
run_result run_in(const std::string &dir, const std::string &script, const run_options &options = {});
// The same in a fresh folder.
run_result run_game_script(const std::string &script, const run_options &options = {});

// The event part of the trace lines (times dropped), optionally only those
// starting with a prefix such as "tone".
std::vector<std::string> trace_events(const run_result &run, const std::string &prefix = "");
// The time of a trace line in milliseconds.
double trace_time(const std::string &line);

// A shot read back: 64000 indices and 768 8-bit components.
struct shot {
    std::vector<uint8_t> pixels;
    std::vector<uint8_t> palette;
};
bool read_shot(const std::string &path, shot &result);
// The pixels of one shot of a run, and of one picture of the built archive.
std::vector<uint8_t> shot_pixels(const run_result &run, const std::string &name);
std::vector<uint8_t> archive_pixels(const char *name);

std::string read_file_bytes(const std::string &path);
void write_file_bytes(const std::string &path, const std::string &bytes);
bool file_exists(const std::string &path);
std::string data_file(const std::string &name);  // build/data/<name>
