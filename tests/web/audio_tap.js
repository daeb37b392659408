// What feeds the browser's output, heard: the page's sound tests and the
// loudness bench tap it the same way.
'use strict';

// Runs in the page before its scripts: every node that feeds the browser's
// output also feeds a recorder on the audio thread, which hands over all it
// hears from then on (a busy page delays the hand-over, never drops it).
function tapOutput() {
  const connect = AudioNode.prototype.connect;
  const tapped = new WeakSet();
  window.__tap = { samples: [], rate: 0 };
  const recorder = 'registerProcessor("pelmorix-tap", class extends AudioWorkletProcessor {' +
    ' process(inputs) { const c = inputs[0] && inputs[0][0]; if (c) this.port.postMessage(c.slice(0)); return true; } });';
  const url = URL.createObjectURL(new Blob([recorder], { type: 'application/javascript' }));
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode && !tapped.has(this)) {
      tapped.add(this);
      const source = this, context = this.context;
      window.__tap.rate = context.sampleRate;
      context.audioWorklet.addModule(url).then(() => {
        const node = new AudioWorkletNode(context, 'pelmorix-tap', { numberOfInputs: 1, numberOfOutputs: 0 });
        node.port.onmessage = (event) => {
          for (const v of event.data) window.__tap.samples.push(v);
        };
        connect.call(source, node);
      });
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
