# Reads the CSV results of bench_raster, bench_dxdraw, bench_textscript, bench_script and
# bench_program (run with repetitions and aggregates) and prints one table: for each operation and
# size, pixman's median time over ours, so 1.50 means ours takes two thirds of pixman's time. The goal
# column judges the variant that the processor test chooses at start-up (AVX2 where present, else
# SSE2) at 800 x 600. Then the full frame, the compiler and the game's own figures beside their goals.
#   awk -f bench/ratio_table.awk raster.csv dxdraw.csv textscript.csv script.csv program.csv
BEGIN {
  FS = ","
  split("Copy32 Blend32 Alpha32 Add32 Fill32 Copy16 Blend16 Alpha16 Add16 Fill16", ops, " ")
  split("64/64 800/600 4096/4096", sizes, " ")
  label["Copy32"] = "copy, 32-bit"; goal["Copy32"] = 1.0
  label["Blend32"] = "blend at a level, 32-bit"; goal["Blend32"] = 1.2
  label["Alpha32"] = "per-pixel alpha, 32-bit"; goal["Alpha32"] = 1.5
  label["Add32"] = "add, 32-bit"; goal["Add32"] = 1.2
  label["Fill32"] = "fill, 32-bit"; goal["Fill32"] = 1.0
  label["Copy16"] = "copy, 16-bit"; goal["Copy16"] = 1.0
  label["Blend16"] = "blend at a level, 16-bit"; goal["Blend16"] = 1.0
  label["Alpha16"] = "per-pixel alpha, 16-bit"; goal["Alpha16"] = 1.0
  label["Add16"] = "add, 16-bit"; goal["Add16"] = 1.0
  label["Fill16"] = "fill, 16-bit"; goal["Fill16"] = 1.0
}
# Median rows without an error: name, real time, bytes per second.
$1 ~ /_median"?$/ && $9 != "true" {
  name = $1
  gsub(/"/, "", name)
  sub(/_median$/, "", name)
  sub(/\/iterations:[0-9]+/, "", name)
  sub(/\/manual_time$/, "", name)
  time[name] = $3 + 0
  unit[name] = $5
  rate[name] = $6 + 0
  runs = $2
}
function ratio(op, variant, size) {
  ours = time[op "_" variant "/" size]
  theirs = time[op "_Pixman/" size]
  return ours > 0 && theirs > 0 ? theirs / ours : 0
}
function cell(value) { return value > 0 ? sprintf("%7.2f", value) : sprintf("%7s", "-") }
END {
  active = time["Copy32_Avx2/64/64"] > 0 ? "Avx2" : "Sse2"
  printf "\nSpeed against pixman: pixman's time / ours (above 1.00: ours is faster); medians of %s runs\n", runs
  printf "%-26s %-11s %7s %7s %7s   %s\n", "operation", "size", "plain", "SSE2", "AVX2",
         "goal at 800 x 600 (" (active == "Avx2" ? "AVX2" : "SSE2") ", chosen at start-up)"
  for (i = 1; i in ops; ++i) {
    op = ops[i]
    for (j = 1; j in sizes; ++j) {
      size = sizes[j]
      verdict = ""
      if (size == "800/600") {
        r = ratio(op, active, size)
        verdict = sprintf(">= %.1f  %s", goal[op], r >= goal[op] ? "met" : "NOT MET")
      }
      shown = size
      sub("/", " x ", shown)
      printf "%-26s %-11s %s %s %s   %s\n", (j == 1 ? label[op] : ""), shown, cell(ratio(op, "Plain", size)),
             cell(ratio(op, "Sse2", size)), cell(ratio(op, "Avx2", size)), verdict
    }
  }
  frame = time["BM_FullFrame/mmx:1"]
  if (frame > 0) {
    met = (unit["BM_FullFrame/mmx:1"] == "ms" && frame <= 0.5) ? "met" : "NOT MET"
    printf "\nFull 800 x 600 frame (faster kernels): %.3f %s   goal <= 0.5 ms  %s\n", frame, unit["BM_FullFrame/mmx:1"], met
  }
  printed = 0
  for (name in rate) {
    if (name !~ /^BM_Compile\//) continue
    if (!printed) printf "Compiler (goal >= 100 MB/s at every size):"
    printed = 1
    bytes = name
    sub(/^BM_Compile\//, "", bytes)
    compile[bytes + 0] = rate[name] / 1e6
  }
  if (printed) {
    n = asorti_numeric(compile, keys)
    for (k = 1; k <= n; ++k) {
      met = compile[keys[k]] >= 100 ? "" : " (NOT MET)"
      printf "  %d KiB %.0f MB/s%s", keys[k] / 1024, compile[keys[k]], met
    }
    printf "\n"
  }
  GameFigures()
}

# In milliseconds, whatever unit the benchmark reported in; 0 when it did not run.
function ms(name) {
  if (!(time[name] > 0)) return 0
  if (unit[name] == "us") return time[name] / 1000
  if (unit[name] == "ns") return time[name] / 1e6
  if (unit[name] == "s") return time[name] * 1000
  return time[name]
}
# One figure with an upper bound in milliseconds (0: no goal).
function figure(text, name, goal,    value) {
  value = ms(name)
  if (value == 0) return
  if (goal > 0) {
    printf "  %-52s %9.3f ms   goal < %g ms  %s\n", text, value, goal, value < goal ? "met" : "NOT MET"
  } else {
    printf "  %-52s %9.3f ms\n", text, value
  }
}
function GameFigures(    shown) {
  shown = ms("BM_StartToFirstFrame") + ms("BM_SaveSlot/thumbnail_picture:0") + ms("BM_PageFrameWholeScreen") + \
          ms("BM_PlayThroughFrame")
  if (shown == 0) return
  printf "\nThe game's own figures (medians; headless, optimised, on the demo data)\n"
  figure("start to the first presented frame", "BM_StartToFirstFrame", 150)
  figure("save a slot, thumbnail from the picture shown", "BM_SaveSlot/thumbnail_picture:0", 20)
  figure("save a slot, thumbnail from its picture file", "BM_SaveSlot/thumbnail_picture:1", 20)
  figure("load a slot (page with two figures)", "BM_LoadSlot/thumbnail_picture:0", 20)
  figure("load a slot (page of a background)", "BM_LoadSlot/thumbnail_picture:1", 20)
  figure("page frame, full window and two figures, all changed", "BM_PageFrameWholeScreen", 0)
  figure("page frame, one character changed", "BM_PageFrameOneCharacter", 0)
  if (ms("BM_PlayThroughFrame") > 0) {
    printf "  %-52s %9.3f ms   %.0f frames per second\n", "play-through, real time per presented frame",
           ms("BM_PlayThroughFrame"), 1000 / ms("BM_PlayThroughFrame")
  }
}
# The keys of a numerically indexed array in increasing order (plain awk has no sort).
function asorti_numeric(array, keys,    n, key, i, j, swap) {
  n = 0
  for (key in array) keys[++n] = key + 0
  for (i = 2; i <= n; ++i) {
    for (j = i; j > 1 && keys[j - 1] > keys[j]; --j) { swap = keys[j]; keys[j] = keys[j - 1]; keys[j - 1] = swap }
  }
  return n
}
