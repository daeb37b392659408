// What feeds the browser's output, heard: the page's sound tests and the
// loudness bench tap it the same way.
'use strict';

// Runs in the page before its scripts: every node that feeds the browser's
// output also feeds a recorder, which keeps what it hears from then on.
function tapOutput() {
  const connect = AudioNode.prototype.connect;
  const tapped = new WeakSet();
  window.__tap = { samples: [], rate: 0 };
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !tapped.has(this)) {
      tapped.add(this);
      const context = this.context;
      window.__tap.rate = context.sampleRate;
      const recorder = context.createScriptProcessor(2048, 1, 1);
      recorder.onaudioprocess = (event) => {
        const input = event.inputBuffer.getChannelData(0);
        for (let i = 0; i < input.length; i++) window.__tap.samples.push(input[i]);
      };
      connect.call(this, recorder);
      connect.call(recorder, target);  // a recorder runs only when connected; it writes silence
    }
    return connect.call(this, target, ...rest);
  };
  window.__tap.take = () => {
    const heard = window.__tap.samples;
    window.__tap.samples = [];
    return heard;
  };
}

module.exports = { tapOutput };
