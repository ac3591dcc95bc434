#!/usr/bin/env bash
# Makes every sound of the game with sox (installed by tools/setup.sh): the helper library's UI and
# skin sounds, the runner's sounds and the music loop, into content/audio/. Effects are short mono
# 22.05 kHz WAV files, the music an Ogg Vorbis loop that repeats without a seam. Run it again after
# changing a sound; the output is the same on every run (sox runs in its repeatable mode).
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="$ROOT/content/audio"
RATE=22050
TMP="$(mktemp -d)"
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$OUT/sfx" "$OUT/music"

# sox in repeatable mode (-R: the noise generators start from the same seed), no console chatter.
sx() { sox -R -V1 "$@"; }

# tone FILE SECONDS WAVE FREQ[-FREQ] [GAIN_DB]: one tone with a quick attack and a soft release.
tone() {
  local file="$1" seconds="$2" wave="$3" freq="$4" gain="${5:--6}"
  local release
  release="$(awk -v s="$seconds" 'BEGIN { r = s * 0.6; if (r > 0.25) r = 0.25; printf "%.3f", r }')"
  sx -n -r "$RATE" -c 1 -b 16 "$file" synth "$seconds" "$wave" "$freq" fade q 0.004 "$seconds" "$release" gain "$gain"
}

# noise FILE SECONDS COLOUR LOWPASS_HZ [GAIN_DB]: a burst of filtered noise (steps, hits, whooshes).
noise() {
  local file="$1" seconds="$2" colour="$3" lowpass="$4" gain="${5:--6}"
  sx -n -r "$RATE" -c 1 -b 16 "$file" synth "$seconds" "$colour" lowpass "$lowpass" \
    fade q 0.003 "$seconds" "$(awk -v s="$seconds" 'BEGIN { printf "%.3f", s * 0.8 }')" gain "$gain"
}

# silence FILE SECONDS
silence() { sx -n -r "$RATE" -c 1 -b 16 "$1" trim 0 "$2"; }

# mix OUT IN...: the inputs played together (each at its own level), normalised to -1 dBFS.
mix() {
  local out="$1"
  shift
  sx -m "$@" "$out" gain -n -1
}

# join OUT IN...: the inputs one after the other.
join() {
  local out="$1"
  shift
  sx "$@" "$out"
}

# finish NAME IN [GAIN_DB]: the final effect file content/audio/sfx/NAME.wav at a set level.
finish() { sx "$2" -r "$RATE" -c 1 -b 16 "$OUT/sfx/$1.wav" gain -n "${3:--3}"; }

# --- UI and skin sounds (the helper library's sound ids) ---------------------------------------

tone "$TMP/e1.wav" 0.12 square 440 -14
tone "$TMP/e2.wav" 0.20 square 311 -14
join "$TMP/err.wav" "$TMP/e1.wav" "$TMP/e2.wav"
finish open_messagebox_error "$TMP/err.wav" -4

tone "$TMP/i1.wav" 0.09 sine 660 -6
tone "$TMP/i2.wav" 0.18 sine 880 -6
join "$TMP/info.wav" "$TMP/i1.wav" "$TMP/i2.wav"
finish open_messagebox_info "$TMP/info.wav" -4

tone "$TMP/w1.wav" 0.18 sine 380-1150 -8
noise "$TMP/w2.wav" 0.18 pinknoise 3000 -20
mix "$TMP/wopen.wav" "$TMP/w1.wav" "$TMP/w2.wav"
finish open_window "$TMP/wopen.wav" -6

tone "$TMP/c1.wav" 0.16 sine 1100-360 -8
noise "$TMP/c2.wav" 0.16 pinknoise 2500 -20
mix "$TMP/wclose.wav" "$TMP/c1.wav" "$TMP/c2.wav"
finish close_window_or_messagebox "$TMP/wclose.wav" -6

tone "$TMP/click.wav" 0.035 square 1800-1200 -12
finish button_click "$TMP/click.wav" -6

tone "$TMP/buzz.wav" 0.16 sawtooth 150 -10
finish button_click_error "$TMP/buzz.wav" -6

tone "$TMP/tog.wav" 0.05 sine 1200-1600 -6
finish toggle "$TMP/tog.wav" -6

tone "$TMP/release.wav" 0.03 square 2400-2000 -14
finish button_click_release "$TMP/release.wav" -10

tone "$TMP/u1.wav" 0.08 triangle 523.25 -6
tone "$TMP/u2.wav" 0.08 triangle 659.25 -6
tone "$TMP/u3.wav" 0.08 triangle 783.99 -6
tone "$TMP/u4.wav" 0.40 triangle 1046.5 -6
join "$TMP/unlock.wav" "$TMP/u1.wav" "$TMP/u2.wav" "$TMP/u3.wav" "$TMP/u4.wav"
sx "$TMP/unlock.wav" "$TMP/unlock_rv.wav" reverb 40 50 60 pad 0 0.2
finish skin_unlock "$TMP/unlock_rv.wav" -3

tone "$TMP/q1.wav" 0.07 triangle 880 -6
tone "$TMP/q2.wav" 0.22 triangle 1318.5 -6
join "$TMP/equip.wav" "$TMP/q1.wav" "$TMP/q2.wav"
finish skin_equip "$TMP/equip.wav" -4

tone "$TMP/tick.wav" 0.025 square 2000 -14
finish skin_unlock_random_tick "$TMP/tick.wav" -10

tone "$TMP/coin1.wav" 0.04 sine 1568 -6
tone "$TMP/coin2.wav" 0.07 sine 2093 -6
join "$TMP/coin.wav" "$TMP/coin1.wav" "$TMP/coin2.wav"
finish currency_added_tick "$TMP/coin.wav" -8

# --- The runner's sounds ------------------------------------------------------------------------

# Two footsteps in exactly 0.5 s, so the loop keeps an even cadence.
noise "$TMP/step_n.wav" 0.07 brownnoise 900 -2
tone "$TMP/step_t.wav" 0.05 sine 110-70 -8
mix "$TMP/step.wav" "$TMP/step_n.wav" "$TMP/step_t.wav"
sx "$TMP/step.wav" "$TMP/step_a.wav" pad 0 0.18
sx "$TMP/step.wav" "$TMP/step_b.wav" pitch -150 pad 0 0.18
join "$TMP/steps.wav" "$TMP/step_a.wav" "$TMP/step_b.wav"
sx "$TMP/steps.wav" "$TMP/run.wav" trim 0 0.5
finish run_loop "$TMP/run.wav" -8

tone "$TMP/j1.wav" 0.16 sine 280-720 -6
noise "$TMP/j2.wav" 0.12 pinknoise 1800 -16
mix "$TMP/jump.wav" "$TMP/j1.wav" "$TMP/j2.wav"
finish jump "$TMP/jump.wav" -5

noise "$TMP/l1.wav" 0.14 brownnoise 400 -2
tone "$TMP/l2.wav" 0.12 sine 90-45 -4
mix "$TMP/land.wav" "$TMP/l1.wav" "$TMP/l2.wav"
finish land "$TMP/land.wav" -4

tone "$TMP/h1.wav" 0.18 triangle 620 -8
tone "$TMP/h2.wav" 0.18 triangle 931 -12
noise "$TMP/h3.wav" 0.05 whitenoise 6000 -18
mix "$TMP/hang_dry.wav" "$TMP/h1.wav" "$TMP/h2.wav" "$TMP/h3.wav"
sx "$TMP/hang_dry.wav" "$TMP/hang.wav" reverb 30 50 40 pad 0 0.1
finish hang "$TMP/hang.wav" -5

noise "$TMP/d1.wav" 0.35 whitenoise 2200 -4
tone "$TMP/d2.wav" 0.30 sine 140-40 -2
noise "$TMP/d3.wav" 0.25 brownnoise 300 -2
mix "$TMP/death.wav" "$TMP/d1.wav" "$TMP/d2.wav" "$TMP/d3.wav"
finish death_hit "$TMP/death.wav" -2

tone "$TMP/k1.wav" 0.09 sine 987.77 -6
tone "$TMP/k2.wav" 0.30 sine 1318.5 -6
join "$TMP/cp_dry.wav" "$TMP/k1.wav" "$TMP/k2.wav"
sx "$TMP/cp_dry.wav" "$TMP/cp.wav" reverb 30 50 50 pad 0 0.15
finish checkpoint "$TMP/cp.wav" -4

# A rising C major call, then the chord held.
for n in 523.25 659.25 783.99; do
  tone "$TMP/f_$n.wav" 0.12 sawtooth "$n" -14
done
tone "$TMP/f_top.wav" 0.16 sawtooth 1046.5 -14
sx -n -r "$RATE" -c 3 -b 16 "$TMP/f_chord3.wav" synth 0.9 sawtooth 523.25 sawtooth 659.25 sawtooth 783.99 \
  fade q 0.01 0.9 0.5 gain -18
sx "$TMP/f_chord3.wav" -c 1 "$TMP/f_chord.wav" remix -
join "$TMP/fanfare_dry.wav" "$TMP/f_523.25.wav" "$TMP/f_659.25.wav" "$TMP/f_783.99.wav" "$TMP/f_top.wav" \
  "$TMP/f_chord.wav"
sx "$TMP/fanfare_dry.wav" "$TMP/fanfare.wav" lowpass 4000 reverb 40 50 70 pad 0 0.3
finish win_fanfare "$TMP/fanfare.wav" -3

# Three falling notes and a long sagging one: the classic "you lost".
tone "$TMP/s1.wav" 0.22 sawtooth 392 -14
tone "$TMP/s2.wav" 0.22 sawtooth 370 -14
tone "$TMP/s3.wav" 0.22 sawtooth 349.23 -14
tone "$TMP/s4.wav" 0.70 sawtooth 329.63-277 -14
join "$TMP/sting_dry.wav" "$TMP/s1.wav" "$TMP/s2.wav" "$TMP/s3.wav" "$TMP/s4.wav"
sx "$TMP/sting_dry.wav" "$TMP/sting.wav" lowpass 1800 tremolo 6 40 reverb 30 50 50 pad 0 0.2
finish lose_sting "$TMP/sting.wav" -3

# --- Music: 16 s at 120 beats a minute (C, G, Am, F, twice, the second time with a tune) ---------

BEAT=0.5
declare -A ROOTS=([C]=65.41 [G]=98.00 [Am]=110.00 [F]=87.31)
declare -A CHORDS=([C]="261.63 329.63 392.00" [G]="246.94 293.66 392.00" [Am]="261.63 329.63 440.00"
                   [F]="261.63 349.23 440.00")
# One bar per chord: the tune's notes, one per beat (0: rest).
TUNE=("523.25 587.33 659.25 523.25" "587.33 493.88 392.00 0" "659.25 587.33 523.25 659.25" "698.46 659.25 587.33 0")

bar() { # bar OUT CHORD TUNE_NOTES|"" : one 2 s bar
  local out="$1" chord="$2" tune="$3" i=0
  local parts=()
  for i in 0 1 2 3; do
    tone "$TMP/b_$i.wav" "$BEAT" triangle "${ROOTS[$chord]}" -4
    parts+=("$TMP/b_$i.wav")
  done
  join "$TMP/bass.wav" "${parts[@]}"
  # shellcheck disable=SC2086
  sx -n -r "$RATE" -c 3 -b 16 "$TMP/pad3.wav" synth 2 sine ${CHORDS[$chord]// / sine } \
    fade q 0.05 2 0.1 tremolo 4 20 gain -20
  sx "$TMP/pad3.wav" -c 1 "$TMP/pad.wav" remix -
  parts=()
  for i in 0 1 2 3 4 5 6 7; do
    noise "$TMP/hh_$i.wav" 0.04 whitenoise 9000 -24
    sx "$TMP/hh_$i.wav" "$TMP/hhp_$i.wav" pad 0 0.21
    parts+=("$TMP/hhp_$i.wav")
  done
  join "$TMP/hats.wav" "${parts[@]}"
  local layers=("$TMP/bass.wav" "$TMP/pad.wav" "$TMP/hats.wav")
  if [ -n "$tune" ]; then
    parts=()
    i=0
    for n in $tune; do
      if [ "$n" = 0 ]; then
        silence "$TMP/t_$i.wav" "$BEAT"
      else
        tone "$TMP/t_$i.wav" "$BEAT" square "$n" -22
      fi
      parts+=("$TMP/t_$i.wav")
      i=$((i + 1))
    done
    join "$TMP/tune.wav" "${parts[@]}"
    layers+=("$TMP/tune.wav")
  fi
  sx -m "${layers[@]}" "$out" trim 0 2
}

bars=()
k=0
for pass in 0 1; do
  j=0
  for chord in C G Am F; do
    tune=""
    if [ "$pass" = 1 ]; then tune="${TUNE[$j]}"; fi
    bar "$TMP/bar_$k.wav" "$chord" "$tune"
    bars+=("$TMP/bar_$k.wav")
    k=$((k + 1))
    j=$((j + 1))
  done
done
join "$TMP/music.wav" "${bars[@]}"
sx "$TMP/music.wav" -r "$RATE" -c 1 -C 2 "$OUT/music/music_loop.ogg" lowpass 6000 gain -n -3

du -ch "$OUT"/sfx/*.wav "$OUT"/music/*.ogg | tail -1
