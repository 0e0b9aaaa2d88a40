# Every sound of the demo game, made by recipe: music and effects synthesised with sox, voices
# spoken by espeak-ng's Japanese voice from the kana reading kept beside each voiced story line
# (".VOI NAME // reading" or "@NAME // reading"). All Ogg Vorbis in the sound archive, except the
# two system sounds, which are WAV files in the system archive.

# demo_sound(MEMBER ARCHIVE sox-arguments...): `sox -n <rate and channels> OUT <arguments>`.
function(demo_sound member archive)
  demo_member_path(out ${archive} ${member})
  get_filename_component(dir ${out} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  add_custom_command(OUTPUT ${out}
    COMMAND ${SOX} -n -r 22050 -c 2 ${out} ${ARGN}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds.cmake COMMENT "demo: ${member}" VERBATIM)
  demo_add_member(${archive} ${out})
  set(DEMO_SOUND_FILES ${DEMO_SOUND_FILES} PARENT_SCOPE)
  set(DEMO_SYSTEM_FILES ${DEMO_SYSTEM_FILES} PARENT_SCOPE)
endfunction()

# demo_music(NAME BEAT BAR MELODY notes... CHORDS chords...): a loopable piece: a plucked melody of
# one beat (seconds) per note over soft sine chords of one bar each ("C3+G3+E4"); "-" is a rest.
# The melody and the chords must last as long as each other.
function(demo_music name beat bar)
  cmake_parse_arguments(ARG "" "" "MELODY;CHORDS" ${ARGN})
  set(melody)
  foreach(note IN LISTS ARG_MELODY)
    if(melody)
      list(APPEND melody :)
    endif()
    if(note STREQUAL "-")
      list(APPEND melody synth ${beat} sine 440 gain -200)
    else()
      list(APPEND melody synth ${beat} pluck ${note})
    endif()
  endforeach()
  set(pad)
  foreach(chord IN LISTS ARG_CHORDS)
    if(pad)
      list(APPEND pad :)
    endif()
    string(REPLACE "+" ";" tones "${chord}")
    set(generators)
    foreach(tone IN LISTS tones)
      list(APPEND generators sine ${tone})
    endforeach()
    list(APPEND pad synth ${bar} ${generators} fade 0.2 ${bar} 0.3)
  endforeach()
  set(work ${DEMO_WORK_DIR}/music)
  file(MAKE_DIRECTORY ${work})
  set(out ${DEMO_SOUND_DIR}/bgm/${name}.ogg)
  file(MAKE_DIRECTORY ${DEMO_SOUND_DIR}/bgm)
  add_custom_command(OUTPUT ${out}
    COMMAND ${SOX} -n -r 22050 -c 1 ${work}/${name}_melody.wav ${melody}
    COMMAND ${SOX} -n -r 22050 -c 3 ${work}/${name}_chords.wav ${pad}
    COMMAND ${SOX} ${work}/${name}_chords.wav -c 1 ${work}/${name}_pad.wav
    COMMAND ${SOX} -m -v 0.9 ${work}/${name}_melody.wav -v 0.25 ${work}/${name}_pad.wav -c 2 ${out} reverb 35 gain -n -4
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/sounds.cmake COMMENT "demo: bgm/${name}.ogg" VERBATIM)
  set(DEMO_SOUND_FILES ${DEMO_SOUND_FILES} ${out} PARENT_SCOPE)
endfunction()

# demo_voice(NAME PITCH READING): espeak-ng's Japanese voice reads the kana.
function(demo_voice name pitch reading)
  set(wav ${DEMO_WORK_DIR}/voice/${name}.wav)
  set(out ${DEMO_SOUND_DIR}/voice/${name}.ogg)
  file(MAKE_DIRECTORY ${DEMO_WORK_DIR}/voice ${DEMO_SOUND_DIR}/voice)
  add_custom_command(OUTPUT ${out}
    COMMAND ${ESPEAK_NG} -v ja -s 150 -p ${pitch} -w ${wav} ${reading}
    COMMAND ${SOX} ${wav} -r 22050 -c 1 ${out}
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/story/_start.txt COMMENT "demo: voice/${name}.ogg" VERBATIM)
  set(DEMO_SOUND_FILES ${DEMO_SOUND_FILES} ${out} PARENT_SCOPE)
endfunction()

# Music: the title, the CG album, the days in town, the evenings.
demo_music(BGM01 0.3 1.2
  MELODY E5 G5 A5 - G5 E5 D5 - C5 D5 E5 G5 E5 - - -
  CHORDS C3+G3+E4 A2+E3+C4 F2+C3+A3 G2+D3+B3)
demo_music(BGM02 0.4 1.6
  MELODY C5 E5 G5 C6 B5 G5 E5 - A4 C5 E5 A5 G5 E5 C5 -
  CHORDS C3+E3+G3 G2+D3+B3 A2+C3+E3 F2+A2+C3)
demo_music(BGM03 0.25 1.0
  MELODY G4 A4 C5 D5 E5 D5 C5 A4 G4 A4 C5 A4 G4 - E4 -
  CHORDS C3+G3+E4 F2+C3+A3 A2+E3+C4 G2+D3+B3)
demo_music(BGM04 0.45 1.8
  MELODY A4 C5 E5 - D5 C5 B4 - A4 B4 C5 E5 D5 - - -
  CHORDS A2+E3+C4 F2+C3+A3 D3+F3+A3 E2+B2+G3)

# Effects: waves and wind loop; the bell and the sound test's chime play once.
demo_sound(se/SE_WAVE.ogg sound synth 4 brownnoise lowpass 900 tremolo 0.5 60 gain -n -10 fade 0.05 4 0.05)
demo_sound(se/SE_WIND.ogg sound synth 4 pinknoise bandpass 500 400 tremolo 0.25 50 gain -n -12 fade 0.05 4 0.05)
demo_sound(se/SE_BELL.ogg sound synth 2 pluck A5 fade 0 2 1.8 reverb 50 gain -n -3)
demo_sound(se/INS02.ogg sound synth 0.8 pluck E6 fade 0 0.8 0.6 gain -n -3)

# System sounds (WAV, in the system archive).
demo_sound(SUBMIT.WAV system synth 0.08 sine 1320 fade 0 0.08 0.05 gain -6)
demo_sound(CANCEL.WAV system synth 0.12 sine 520 fade 0 0.12 0.08 gain -6)

# Voices: the sound dialog's test voice, and every voiced line of the story. Mina (A) speaks a little
# higher than Sora (B).
demo_voice(V_TEST 50 "ぼいすの てすとです。")
file(STRINGS story/_start.txt voiced ENCODING UTF-8 REGEX "^(\\.VOI|@) *[A-Za-z0-9_]+ *//")
foreach(line IN LISTS voiced)
  string(REGEX MATCH "^(\\.VOI|@) *([A-Za-z0-9_]+) *// *(.*)$" match "${line}")
  set(name ${CMAKE_MATCH_2})
  set(reading "${CMAKE_MATCH_3}")
  string(TOUPPER ${name} name)
  if(name MATCHES "^A")
    set(pitch 70)
  else()
    set(pitch 45)
  endif()
  demo_voice(${name} ${pitch} "${reading}")
endforeach()
