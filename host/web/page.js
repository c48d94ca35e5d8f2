// The page around the program: the launcher form, the canvas, the sound through WebAudio,
// the end of the run, and a few readings of the run's state for whoever drives the page.
var ombreAudio = {
  context: null,
  buffer: null,
  source: null,
  rate: 44100,
  sourceStart: 0,   // the audio context's time when the current source started
  heldFrames: 0,    // frames counted before the current source started
  paused: false,

  // Made or resumed from the "Offend!" click: browsers let a page sound after a gesture.
  ensureContext: function() {
    if (this.context === null) {
      try {
        this.context = new AudioContext({sampleRate: this.rate, latencyHint: 'playback'});
      } catch (e) {
        this.context = null;
      }
    }
    if (this.context !== null && this.context.state === 'suspended') this.context.resume();
    return this.context;
  },
  open: function(rate) {
    this.rate = rate;
    return this.ensureContext() !== null;
  },
  latency: function() {
    var c = this.context;
    return (c.outputLatency || 0) + (c.baseLatency || 0);
  },
  stopSource: function() {
    if (this.source !== null) {
      this.source.onended = null;
      try { this.source.stop(); } catch (e) {}
      this.source.disconnect();
      this.source = null;
    }
  },
  startSource: function(fromFrame) {
    var c = this.context;
    this.source = c.createBufferSource();
    this.source.buffer = this.buffer;
    this.source.connect(c.destination);
    this.sourceStart = c.currentTime;
    this.source.start(0, fromFrame / this.rate);
  },
  // Plays `frameCount` interleaved 16-bit stereo frames from `words`, the count from 0.
  start: function(words, frameCount, paused) {
    if (this.context === null) return;
    this.stopSource();
    var length = Math.max(frameCount, 1);
    var buffer = this.context.createBuffer(2, length, this.rate);
    var left = buffer.getChannelData(0), right = buffer.getChannelData(1);
    for (var i = 0; i < frameCount; ++i) {
      left[i] = words[2 * i] / 32768;
      right[i] = words[2 * i + 1] / 32768;
    }
    this.buffer = buffer;
    this.heldFrames = 0;
    this.paused = paused;
    if (!paused) this.startSource(0);
    ombrePage.playbackStarted();
  },
  pause: function() {
    if (this.paused || this.context === null) return;
    this.heldFrames = this.framesPlayed();
    this.paused = true;
    this.stopSource();
  },
  resume: function() {
    if (!this.paused || this.context === null) return;
    this.paused = false;
    if (this.buffer !== null) this.startSource(this.heldFrames);
  },
  // Frames heard since the start: the context's time since the source started, less the
  // output's latency, plus what was heard before a pause.
  framesPlayed: function() {
    if (this.context === null) return 0;
    if (this.paused || this.source === null) return this.heldFrames;
    var heard = (this.context.currentTime - this.sourceStart - this.latency()) * this.rate;
    return this.heldFrames + Math.max(0, Math.min(heard, this.buffer.length - this.heldFrames));
  },
  close: function() {
    this.stopSource();
    if (this.context !== null) this.context.close();
  },
};

var ombrePage = {
  phase: 'starting',  // launcher, loading, running, ended or failed
  picturesShown: 0,
  picturesWhileLoading: 0,
  firstPictureAt: 0,  // performance.now() of the first picture of the run and of the loading
  loadingStartedAt: 0,
  runStartedAt: 0,
  pictureTimes: [],
  log: [],
  exitCode: null,
  captureRequests: [],
  controls: {},

  element: function(id) { return document.getElementById(id); },
  logLine: function(text) {
    this.log.push(text);
    console.log(text);
  },
  showMessage: function(text) {
    var message = this.element('message');
    message.textContent = text;
    message.style.display = 'block';
  },
  showFatal: function(text) {
    this.phase = 'failed';
    this.logLine('fatal: ' + text);
    this.element('stage').style.display = 'none';
    this.showMessage(text);
  },

  beginLauncher: function(title, width, height) {
    this.element('launcher-title').textContent = title;
    var client = this.element('launcher-client');
    client.style.width = width + 'px';
    client.style.height = (height - 40) + 'px';
  },
  // kind: 0 label, 1 choice list, 2 check box, 3 push button (LauncherControlKind).
  addControl: function(kind, text, x, y, width, height, controlId) {
    var self = this, node;
    if (kind === 0) {
      node = document.createElement('label');
      node.textContent = text;
      height = 20;
    } else if (kind === 1) {
      node = document.createElement('select');
      node.addEventListener('change', function() { Module._launcherCommand(controlId, node.selectedIndex); });
      height = 24;
    } else if (kind === 2) {
      var box = document.createElement('input');
      box.type = 'checkbox';
      node = document.createElement('label');
      node.appendChild(box);
      node.appendChild(document.createTextNode(' ' + text));
      box.addEventListener('click', function() {
        var result = Module._launcherCommand(controlId, -1);
        if (result & 1) box.checked = (result & 2) !== 0;
      });
      this.controls[controlId] = box;
    } else {
      node = document.createElement('button');
      node.type = 'button';
      node.textContent = text;
      height = 26;
      node.addEventListener('click', function() { self.offend(controlId); });
    }
    node.id = 'control-' + controlId;
    if (kind !== 2) this.controls[controlId] = node;
    node.style.left = x + 'px';
    node.style.top = y + 'px';
    node.style.width = width + 'px';
    node.style.height = height + 'px';
    this.element('launcher-client').appendChild(node);
  },
  addOption: function(controlId, text) {
    var option = document.createElement('option');
    option.textContent = text;
    this.controls[controlId].appendChild(option);
  },
  selectOption: function(controlId, index) { this.controls[controlId].selectedIndex = index; },
  showLauncher: function() {
    this.element('launcher').style.display = 'block';
    this.phase = 'launcher';
  },
  // "Offend!": in the click itself, the sound may start and the page may go full screen.
  offend: function(controlId) {
    ombreAudio.ensureContext();
    var root = document.documentElement;
    if (root.requestFullscreen) root.requestFullscreen().catch(function() {});
    var result = Module._launcherCommand(controlId, -1);
    if (result & 4) this.element('launcher').style.display = 'none';
  },

  showCanvas: function(width, height) {
    var canvas = this.element('canvas');
    canvas.width = width;
    canvas.height = height;
    this.element('stage').style.display = 'flex';
    this.phase = 'loading';
    this.loadingStartedAt = performance.now();
  },
  playbackStarted: function() {
    if (this.phase !== 'loading') return;
    this.phase = 'running';
    this.runStartedAt = performance.now();
  },
  // After every picture, before the browser shows it: counts, times and any capture asked for.
  pictureDrawn: function() {
    var now = performance.now();
    this.picturesShown++;
    if (this.phase === 'loading') this.picturesWhileLoading++;
    if (this.phase === 'running') {
      if (this.firstPictureAt === 0) this.firstPictureAt = now;
      this.pictureTimes.push(now);
      if (this.pictureTimes.length > 600) this.pictureTimes.shift();
    }
    if (this.captureRequests.length === 0) return;
    var gl = GLctx, canvas = this.element('canvas');
    var pixels = new Uint8Array(canvas.width * canvas.height * 4);
    gl.bindFramebuffer(gl.FRAMEBUFFER, null);
    gl.readPixels(0, 0, canvas.width, canvas.height, gl.RGBA, gl.UNSIGNED_BYTE, pixels);
    var picture = {width: canvas.width, height: canvas.height, clock: Module._pageClock(), pixels: pixels};
    var requests = this.captureRequests;
    this.captureRequests = [];
    requests.forEach(function(resolve) { resolve(picture); });
  },
  // The next picture's pixels (rows from the bottom) as base64, with its clock.
  capture: function() {
    var self = this;
    return new Promise(function(resolve) { self.captureRequests.push(resolve); }).then(function(picture) {
      var text = '';
      for (var i = 0; i < picture.pixels.length; i += 0x8000) {
        text += String.fromCharCode.apply(null, picture.pixels.subarray(i, i + 0x8000));
      }
      return {width: picture.width, height: picture.height, clock: picture.clock, rgba: btoa(text)};
    });
  },
  // Pictures per second over the last `seconds` of the run.
  framesPerSecond: function(seconds) {
    var times = this.pictureTimes, now = performance.now(), count = 0, first = now;
    for (var i = times.length - 1; i >= 0 && now - times[i] <= seconds * 1000; --i) {
      count++;
      first = times[i];
    }
    return count > 1 ? (count - 1) * 1000 / (now - first) : 0;
  },
  // For the browser tests only (the page never calls it): block `block` synthesized by the
  // run's renderer, muted or not (host/web/sound_block_probe_web.cpp), as its stereo frame
  // count, the milliseconds it took and its interleaved 16-bit words in base64; null for a
  // block the renderer does not have, and before the run has started (the loader draws its
  // blocks in bands on the renderer's one target, between which the page may be called).
  probeSoundBlock: function(block) {
    if (this.phase !== 'running') return null;
    var started = performance.now();
    var frames = Module._probeSoundBlock(block);
    if (frames === 0) return null;
    var milliseconds = performance.now() - started;
    var at = Module._soundBlockProbeWords();
    var bytes = HEAPU8.subarray(at, at + frames * 4);
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return {block: block, frames: frames, milliseconds: milliseconds, words: btoa(text)};
  },
  state: function() {
    var running = this.phase === 'running' || this.phase === 'loading';
    return {
      phase: this.phase,
      picturesShown: this.picturesShown,
      picturesWhileLoading: this.picturesWhileLoading,
      clock: running ? Module._pageClock() : null,
      paused: running ? Module._pagePaused() !== 0 : null,
      audioState: ombreAudio.context ? ombreAudio.context.state : 'none',
      audioTime: ombreAudio.context ? ombreAudio.context.currentTime : null,
      audioFramesPlayed: ombreAudio.framesPlayed(),
      loadMilliseconds: this.runStartedAt > 0 ? this.runStartedAt - this.loadingStartedAt : null,
      exitCode: this.exitCode,
      log: this.log.slice(),
    };
  },
  ended: function(code) {
    this.exitCode = code;
    if (this.phase !== 'failed') this.phase = 'ended';
    ombreAudio.close();
    this.element('stage').style.display = 'none';
    if (document.fullscreenElement && document.exitFullscreen) document.exitFullscreen().catch(function() {});
    if (this.phase === 'ended') this.showMessage('The end. Reload the page to see it again.');
  },
};

Module['canvas'] = document.getElementById('canvas');
Module['print'] = function(text) { ombrePage.logLine(text); };
Module['printErr'] = function(text) { ombrePage.logLine(text); };
Module['onExit'] = function(code) { ombrePage.ended(code); };
