// The speaker: the samples the PC renders (its level, its filter, the
// player's volume), placed on the sound's clock as the PC's clock says.
(function (P, page) {
  'use strict';
  var sound = null;
  var RATE = 48000;         // the PC's stream, sample for sample
  var SOUND_DELAY = 0.04;   // s: the samples are placed this far behind the PC's clock
  var QUIET_AFTER = 1;      // s of silence after which the audio device is let go
  var toneLog = [], toneCount = 0, sources = 0;
  var unplaced = 0;         // toneLog's first entry that no block has placed yet
  // A tab shown again may find its audio stopped by the browser (an iPhone
  // interrupts it), and only an input may start it again: the first one does.
  var backAgain = false;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') backAgain = true;
  });

  // Browsers start sound only from a click or a key. Nothing plays until a
  // tone sounds.
  function startSound() {
    if (sound) {
      if (sound.context.state !== 'running' && (!sound.quiet || backAgain)) wake(sound.context);
      backAgain = false;
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      var audio;
      try {
        audio = new Context({ sampleRate: RATE });
      } catch (e) {
        audio = new Context();  // the browser resamples the blocks
      }
      // What feeds the browser's output: the samples come at their level.
      var output = audio.createGain();
      output.gain.value = 1;
      output.connect(audio.destination);
      sound = { context: audio, output: output, base: null, end: 0, quiet: false, resuming: false,
        quietTimer: null };
      // Started by the player's gesture, it may resume later without one.
      quietLater(0, 0);
    } catch (e) {
      sound = null;
    }
  }
  page.startSound = startSound;

  // After a while with nothing sounding the context is suspended, which
  // stops the audio thread; the next tone resumes it. Its clock stands still
  // meanwhile, so what is placed on it while it resumes keeps its spacing.
  function quietLater(current, when) {
    clearTimeout(sound.quietTimer);
    sound.quietTimer = setTimeout(function () {
      if (sources > 0 || sound.context.state !== 'running') return;
      sound.quiet = true;
      sound.context.suspend();
    }, (Math.max(0, when - current) + QUIET_AFTER) * 1000);
  }

  function wake(audio) {
    sound.quiet = false;
    sound.resuming = true;
    sound.base = null;
    audio.resume().then(function () {
      sound.resuming = false;
      if (!sources) quietLater(audio.currentTime, audio.currentTime);
    }, function () { sound.resuming = false; });
  }

  // Whether the PC should render samples: a sound that can take them.
  P.soundReady = function () {
    if (!sound) return 0;
    return sound.context.state === 'running' || sound.resuming ? 1 : 0;
  };

  // The speaker changed: only logged (the samples carry the sound), and the
  // audio woken if it rests.
  P.tone = function (at, hz) {
    toneLog.push({ at: at, hz: hz, when: null });
    toneCount++;
    if (toneLog.length > 1000) {
      toneLog.splice(0, 500);
      unplaced = Math.max(0, unplaced - 500);
    }
    if (sound && sound.quiet) wake(sound.context);
  };

  // A block of the PC's samples (16-bit, at RATE) whose first sample falls
  // at the time on the PC's clock. Anchored once; again only if the two
  // clocks drifted too far apart (not while the context resumes: its clock
  // stands still until then), and never before what is placed already.
  P.samples = function (pointer, count, at) {
    if (!sound) return;
    var audio = sound.context;
    var current = audio.currentTime;
    var anchored = false;
    if (sound.base === null) {
      sound.base = current - at / 1000;
      anchored = true;
    }
    var when = sound.base + at / 1000 + SOUND_DELAY;
    if (when < current + 0.005 || (!sound.resuming && when > current + 0.5) || when < sound.end - 1e-6) {
      when = Math.max(current + SOUND_DELAY, sound.end);
      anchored = true;  // the page fell behind the sound's clock, or ran ahead
    }
    if (anchored) {
      // On a whole sample of the sound's clock, so the blocks join seamlessly.
      var rate = audio.sampleRate;
      when = Math.ceil(when * rate) / rate;
      sound.base = when - SOUND_DELAY - at / 1000;
    }
    var block = audio.createBuffer(1, count, RATE);
    var data = block.getChannelData(0);
    var samples = HEAP16.subarray(pointer >> 1, (pointer >> 1) + count);
    for (var i = 0; i < count; i++) data[i] = samples[i] / 32768;
    var source = audio.createBufferSource();
    source.buffer = block;
    source.connect(sound.output);
    source.onended = function () {
      source.disconnect();
      sources--;
    };
    source.start(when);
    sources++;
    sound.end = when + count / RATE;
    // The tones this block holds, where they will sound (one from before
    // there was a sound to play it stays unplaced).
    var blockEnd = at + count * 1000 / RATE;
    for (; unplaced < toneLog.length && toneLog[unplaced].at < blockEnd; unplaced++) {
      var entry = toneLog[unplaced];
      if (entry.at < at - 10) continue;
      entry.when = sound.base + entry.at / 1000 + SOUND_DELAY;
      if (anchored) {
        entry.anchored = true;
        anchored = false;
      }
    }
    clearTimeout(sound.quietTimer);
    quietLater(current, sound.end);
  };

  page.soundFigures = function () {
    return {
      tones: toneLog.slice(),
      toneCount: toneCount,
      audio: sound ? sound.context.state : 'none',
      oscillators: sources
    };
  };
})(pelmorix, pelmorixPage);
