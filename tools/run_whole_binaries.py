#!/usr/bin/env python3
"""Runs every GoogleTest binary of a build whole, in one process each, with --gtest_shuffle.

CTest runs each test case in a process of its own; this run catches tests that depend on what an
earlier test in the same process left behind, or on the order. The binaries and how to start them
(working folder, environment, a wrapper such as xvfb-run) come from CTest's own test list, so new
binaries are included without a list to keep. The binaries run in parallel; the seed is printed
with the command that replays a failure.

    run_whole_binaries.py BUILD_DIR [--jobs N] [--seed S] [--filter REGEX]
"""

import argparse
import concurrent.futures
import json
import os
import random
import re
import shlex
import subprocess
import sys
import time

FILTER_ARGS = ("--gtest_filter=",)


def whole_runs(build_dir):
    """The distinct whole-binary commands of the build: (name, command, working folder, environment)."""
    done = subprocess.run(["ctest", "--test-dir", build_dir, "--show-only=json-v1"], capture_output=True, text=True)
    if done.returncode != 0:
        raise SystemExit(f"run_whole_binaries: ctest could not list the tests of {build_dir}:\n{done.stderr}")
    listing = done.stdout
    # The seconds CTest measured for each test in earlier runs, where it has them.
    costs = {}
    try:
        with open(os.path.join(build_dir, "Testing", "Temporary", "CTestCostData.txt")) as data:
            for line in data:
                fields = line.split()
                if len(fields) == 3:
                    costs[fields[0]] = float(fields[2])
    except (OSError, ValueError):
        pass
    runs = {}
    cost = {}
    for test in json.loads(listing)["tests"]:
        command = test.get("command")
        if not command:
            continue
        properties = {p["name"]: p["value"] for p in test.get("properties", [])}
        filtered = any(arg.startswith(FILTER_ARGS) for arg in command)
        program = command[0] if filtered else command[-1]
        if not os.path.basename(program).startswith("test_"):
            continue  # not a GoogleTest binary (the layer check, fuzzers)
        if not filtered and not os.access(program, os.X_OK):
            continue
        # The discovered cases of one binary share one whole run; a binary that CTest already runs
        # whole (under a wrapper) keeps its command.
        whole = [arg for arg in command if not arg.startswith(FILTER_ARGS)]
        key = tuple(whole)
        cost[key] = cost.get(key, 0.0) + costs.get(test["name"], 1.0)
        if key not in runs:
            runs[key] = (os.path.basename(program), whole, properties.get("WORKING_DIRECTORY", build_dir),
                         properties.get("ENVIRONMENT", []), properties.get("ENVIRONMENT_MODIFICATION", []))
    # The longest binaries (by CTest's times, else by their number of cases) start first: the whole
    # run takes as long as the longest one.
    return [runs[key] for key in sorted(runs, key=lambda key: (-cost[key], runs[key][0]))]


def environment(settings, modifications):
    """The environment with CTest's ENVIRONMENT and ENVIRONMENT_MODIFICATION applied."""
    env = dict(os.environ)
    for setting in settings:
        name, _, value = setting.partition("=")
        env[name] = value
    for modification in modifications:
        name, _, rest = modification.partition("=")
        op, _, value = rest.partition(":")
        if op == "set":
            env[name] = value
        elif op == "unset":
            env.pop(name, None)
        elif op == "reset":
            if name in os.environ:
                env[name] = os.environ[name]
            else:
                env.pop(name, None)
        elif op in ("string_append", "path_list_append", "cmake_list_append"):
            sep = {"string_append": "", "path_list_append": ":", "cmake_list_append": ";"}[op]
            env[name] = env[name] + sep + value if env.get(name) else value
        elif op in ("string_prepend", "path_list_prepend", "cmake_list_prepend"):
            sep = {"string_prepend": "", "path_list_prepend": ":", "cmake_list_prepend": ";"}[op]
            env[name] = value + sep + env[name] if env.get(name) else value
        else:
            raise SystemExit(f"run_whole_binaries: unknown environment modification {modification}")
    return env


def replay_line(command, folder, settings, modifications):
    env = environment(settings, modifications)
    changed = [f"{name}={shlex.quote(env[name])}" for name in sorted(env) if os.environ.get(name) != env[name]]
    prefix = " ".join(changed + [""]) if changed else ""
    return f"(cd {shlex.quote(folder)} && {prefix}{shlex.join(command)})"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    parser.add_argument("--seed", type=int, help="the shuffle seed (default: a new one each run)")
    parser.add_argument("--filter", default="", help="only binaries whose name matches this regular expression")
    parser.add_argument("--timeout", type=int, default=900, help="seconds a binary may take")
    args = parser.parse_args()

    # GoogleTest takes seeds from 1 to 99999; 0 would mean "from the time".
    seed = args.seed if args.seed is not None else random.SystemRandom().randint(1, 99999)
    runs = [run for run in whole_runs(args.build_dir) if re.search(args.filter, run[0])]
    print(f"run_whole_binaries: {len(runs)} binaries whole, shuffled with seed {seed}", flush=True)

    def run_one(run):
        name, whole, folder, settings, modifications = run
        command = whole + ["--gtest_shuffle", f"--gtest_random_seed={seed}", "--gtest_brief=1"]
        start = time.monotonic()
        try:
            done = subprocess.run(command, cwd=folder, env=environment(settings, modifications), capture_output=True,
                                  text=True, errors="replace", timeout=args.timeout)
            code, output = done.returncode, done.stdout + done.stderr
        except subprocess.TimeoutExpired as expired:
            code = "timeout"
            output = (expired.stdout or b"").decode(errors="replace") + (expired.stderr or b"").decode(errors="replace")
        return name, command, folder, settings, modifications, code, output, time.monotonic() - start

    failed = []
    start = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = [pool.submit(run_one, run) for run in runs]
        for future in concurrent.futures.as_completed(futures):
            name, command, folder, settings, modifications, code, output, seconds = future.result()
            if code == 0:
                print(f"  passed  {name} ({seconds:.1f} s)", flush=True)
                continue
            print(f"  FAILED  {name} (exit {code}, {seconds:.1f} s)", flush=True)
            print(output[-20000:], flush=True)
            failed.append(replay_line(command, folder, settings, modifications))
    elapsed = time.monotonic() - start
    if failed:
        print(f"run_whole_binaries: {len(failed)} binaries failed with seed {seed} ({elapsed:.0f} s); replay with:")
        for line in failed:
            print(f"  {line}")
        return 1
    print(f"run_whole_binaries: all {len(runs)} binaries passed whole (seed {seed}, {elapsed:.0f} s)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
