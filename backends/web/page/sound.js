// The speaker: a square wave for each tone, placed on the PC's clock.
(function (P, page) {
  'use strict';
  var sound = null;
  var SOUND_DELAY = 0.04;  // s: tones are placed this far behind the PC's clock
  var LOUDNESS = 0.12;
  var QUIET_AFTER = 1;     // s of silence after which the audio device is let go
  var toneLog = [], toneCount = 0, oscillators = 0;
  // A tab shown again may find its audio stopped by the browser (an iPhone
  // interrupts it), and only an input may start it again: the first one does.
  var backAgain = false;
  document.addEventListener('visibilitychange', function () {
    if (document.visibilityState === 'visible') backAgain = true;
  });

  // Browsers start sound only from a click or a key. No oscillator runs
  // until a tone sounds.
  function startSound() {
    if (sound) {
      if (sound.context.state !== 'running' && (!sound.quiet || backAgain)) wake(sound.context);
      backAgain = false;
      return;
    }
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      var audio = new Context();
      var gain = audio.createGain();
      gain.gain.value = LOUDNESS;
      gain.connect(audio.destination);
      sound = { context: audio, gain: gain, wave: null, base: null, last: 0, quiet: false, resuming: false,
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
      if (sound.wave || sound.context.state !== 'running') return;
      sound.quiet = true;
      sound.context.suspend();
    }, (when - current + QUIET_AFTER) * 1000);
  }

  function wake(audio) {
    sound.quiet = false;
    sound.resuming = true;
    sound.base = null;
    audio.resume().then(function () {
      sound.resuming = false;
      if (!sound.wave) quietLater(audio.currentTime, audio.currentTime);
    }, function () { sound.resuming = false; });
  }

  // Turns the speaker to hz, or off with 0, at the time on the PC's clock.
  P.tone = function (at, hz) {
    var entry = { at: at, hz: hz, when: null };
    toneLog.push(entry);
    toneCount++;
    if (toneLog.length > 1000) toneLog.splice(0, 500);
    if (!sound) return;
    var audio = sound.context;
    if (sound.quiet) wake(audio);
    else if (audio.state !== 'running' && !sound.resuming) return;
    clearTimeout(sound.quietTimer);
    var current = audio.currentTime;
    // Anchored once; again only if the two clocks drifted too far apart
    // (not while the context resumes: its clock stands still until then).
    if (sound.base === null) sound.base = current - at / 1000;
    var when = sound.base + at / 1000 + SOUND_DELAY;
    if (when < current + 0.005 || (!sound.resuming && when > current + 0.5)) {
      when = current + SOUND_DELAY;
      entry.anchored = true;  // the page fell behind the sound's clock, or ran ahead
    }
    // Never before what is placed already (the sound's clock stood still
    // while the page's ran): the tones after it keep their spacing from here.
    if (when < sound.last) {
      when = sound.last;
      entry.anchored = true;
    }
    if (entry.anchored) sound.base = when - SOUND_DELAY - at / 1000;
    sound.last = when;
    entry.when = when;
    if (hz > 0) {
      if (sound.wave) {
        sound.wave.frequency.setValueAtTime(hz, when);
      } else {
        var wave = audio.createOscillator();
        wave.type = 'square';
        wave.frequency.setValueAtTime(hz, when);
        wave.connect(sound.gain);
        wave.onended = function () {
          wave.disconnect();
          oscillators--;
        };
        wave.start(when);
        oscillators++;
        sound.wave = wave;
      }
    } else if (sound.wave) {
      sound.wave.stop(when);
      sound.wave = null;
      quietLater(current, when);
    }
  };

  page.soundFigures = function () {
    return {
      tones: toneLog.slice(),
      toneCount: toneCount,
      audio: sound ? sound.context.state : 'none',
      oscillators: oscillators
    };
  };
})(pelmorix, pelmorixPage);
