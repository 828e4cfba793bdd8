#!/bin/sh
# Makes the spoken prompt clips from prompts.txt (id, voice, words): speech
# from espeak-ng, resampled by sox to 11025 Hz, mono, 16-bit PCM. Voice a
# (Voice 1) is a higher female voice, voice b (Voice 0) a lower male one,
# as the preferences list them: 0 "Male", 1 "Female". Run from this folder
# after changing the word list; the clips are committed, the build needs
# neither tool.
set -eu
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
grep -v '^#' prompts.txt | while IFS='	' read -r id voice words; do
  [ -n "$id" ] || continue
  case $voice in
    a) v=en-us+f3; pitch=60 ;;
    b) v=en-us+m3; pitch=40 ;;
  esac
  name=$(echo "$words" | tr 'A-Z ' 'a-z-')
  rm -f "$id"-*.wav
  espeak-ng -v "$v" -p "$pitch" -s 165 -w "$tmp/$id.wav" "$words"
  sox "$tmp/$id.wav" -r 11025 -c 1 -b 16 -e signed-integer "$id-$name.wav" silence 1 0.02 0.5% reverse silence 1 0.02 0.5% reverse
done
