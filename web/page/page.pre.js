// The page's side of dicefuse.js (src/backend/web/page.h): what must happen before main, and the canvas, the
// sound and the events afterwards.
//
// Before main: the store's folder is mounted on the browser's IndexedDB and read back, the one-game-per-store
// lock is taken (a second tab on the same store is refused with the desktop's words), settings.ini beside the
// page is fetched into the settings file, and the font is loaded. Each is a run dependency, so main waits for
// all of them; all but the reading of the files start while the module is still being fetched and compiled.
var DF_DATA = '/data';
var DF_STORE = DF_DATA + '/dicefuse/store.sqlite';
var DF_SETTINGS = '/settings.ini';

// Where the start's time goes: marks the page's benchmark reads (bench/web_figures.mjs).
function dfMark(name) {
  if (typeof performance !== 'undefined' && performance.mark) performance.mark('df-' + name);
}
dfMark('script');

Module.arguments = ['--store', DF_STORE, '--settings', DF_SETTINGS];
// ?seed=N: the game's random source starts from N (as dicefuse --seed N), so a test's game is the same each run.
(function () {
  var seed = /[?&]seed=([1-9][0-9]{0,18})(&|$)/.exec(location.search);
  if (seed) Module.arguments.push('--seed', seed[1]);
})();
// preInit runs once the module's fetch and compile have begun: the lock, the settings and the font are
// fetched meanwhile instead of after. The files wait for preRun: the file system writes into the module's
// memory, which exists only once the module is instantiated.
var dfSettingsText = null;
Module.preInit = Module.preInit || [];
Module.preInit.push(function () {
  var P = Module.dfPage;
  dfMark('preinit');
  // The browser storage's database opens meanwhile (preRun reads it through the same connection).
  addRunDependency('df-storage-open');
  IDBFS.getDB(DF_DATA, function () { removeRunDependency('df-storage-open'); });
  addRunDependency('df-lock');
  P.claim(DF_STORE, function (ok) {
    if (ok) {
      removeRunDependency('df-lock');
    } else {
      P.refuse(P.refusal(DF_STORE));
    }
  });
  addRunDependency('df-settings');
  fetch('settings.ini', {cache: 'no-store'}).then(function (r) {
    return r.ok ? r.text() : null;
  }).then(function (text) {
    dfSettingsText = text;
  }, function () {}).then(function () {
    removeRunDependency('df-settings');
  });
  addRunDependency('df-font');
  var face = new FontFace('DejaVuSans', 'url(DejaVuSans.ttf)');
  face.load().then(function (f) {
    document.fonts.add(f);
    dfMark('font');
  }, function (e) {
    console.warn('dicefuse: the font did not load: ' + e);
  }).then(function () {
    removeRunDependency('df-font');
  });
});
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  dfMark('prerun');
  if (dfSettingsText !== null) FS.writeFile(DF_SETTINGS, dfSettingsText);
  FS.mkdir(DF_DATA);
  FS.mount(IDBFS, {}, DF_DATA);
  addRunDependency('df-storage');
  FS.syncfs(true, function (err) {
    if (err) console.warn('dicefuse: the saved game could not be read from the browser storage: ' + err);
    removeRunDependency('df-storage');
  });
});

Module.dfPage = (function () {
  var canvas = null, ctx = null;
  var pictures = [null];  // handle -> canvas
  var free = [];
  var measureCtx = null;
  // The canvas's backing store is the page's size at the screen's pixel density, up to this many pixels per
  // CSS pixel: three times is more than a phone's eye tells apart, and every pixel is painted again in a
  // frame that changed.
  var kMaxDensity = 2;
  var audio = null, clips = {}, loops = {};
  var audioHeld = false;  // the game is covered (a full-screen ad): its sound holds until the cover goes
  var saving = false, saveAgain = false;
  var P = {
    shownAt: null, saves: 0, saved: 0, over: false, refused: null, held: null,
  };

  function surface(w, h) {
    var c = typeof OffscreenCanvas !== 'undefined' ? new OffscreenCanvas(w, h) : document.createElement('canvas');
    c.width = w;
    c.height = h;
    return c;
  }
  function keep(c) {
    var h = free.length ? free.pop() : pictures.length;
    pictures[h] = c;
    return h;
  }
  function css(r, g, b, a) {
    return 'rgba(' + Math.round(r * 255) + ',' + Math.round(g * 255) + ',' + Math.round(b * 255) + ',' +
           (a === undefined ? 1 : a) + ')';
  }
  function font(px) { return px + 'px DejaVuSans'; }

  function fitCanvas() {
    if (!canvas) return;
    var density = Math.min(window.devicePixelRatio || 1, kMaxDensity);
    var w = Math.max(1, Math.round(canvas.clientWidth * density));
    var h = Math.max(1, Math.round(canvas.clientHeight * density));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }
  P.attach = function (c) {
    canvas = c;
    ctx = canvas.getContext('2d', {alpha: false});
    fitCanvas();
    window.addEventListener('resize', fitCanvas);
    window.addEventListener('orientationchange', fitCanvas);
  };
  P.width = function () { return canvas ? canvas.width : 1; };
  P.height = function () { return canvas ? canvas.height : 1; };
  P.begin = function (r, g, b) {
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = css(r, g, b);
    ctx.fillRect(0, 0, canvas.width, canvas.height);
    ctx.imageSmoothingEnabled = true;
  };
  P.end = function () {};
  P.picture = function (ptr, w, h) {
    var c = surface(w, h);
    var g = c.getContext('2d');
    var data = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, ptr, w * h * 4).slice(), w, h);
    g.putImageData(data, 0, 0);
    return keep(c);
  };
  P.measure = function (text, px) {
    if (!measureCtx) measureCtx = surface(1, 1).getContext('2d');
    measureCtx.font = font(px);
    return measureCtx.measureText(text).width;
  };
  P.text = function (lines, px, lineSkip, w, h, align, r, g, b) {
    var c = surface(w, h);
    var t = c.getContext('2d');
    t.font = font(px);
    t.fillStyle = css(r, g, b);
    t.textBaseline = 'alphabetic';
    t.textAlign = align === 0 ? 'left' : align === 2 ? 'right' : 'center';
    var x = align === 0 ? 0 : align === 2 ? w : w / 2;
    var ascent = px * 1901 / 2048;
    var list = lines.split('\n');
    for (var i = 0; i < list.length; i++) t.fillText(list[i], x, i * lineSkip + ascent);
    return keep(c);
  };
  P.forget = function (h) {
    pictures[h] = null;
    free.push(h);
  };
  function around(clipped, clx, cly, clw, clh, angle, flipX, flipY, px, py) {
    var turned = angle !== 0 || flipX || flipY;
    if (!clipped && !turned) return false;
    ctx.save();
    if (clipped) {
      ctx.beginPath();
      ctx.rect(clx, cly, clw, clh);
      ctx.clip();
    }
    if (turned) {
      ctx.translate(px, py);
      if (angle !== 0) ctx.rotate(angle * Math.PI / 180);
      if (flipX || flipY) ctx.scale(flipX ? -1 : 1, flipY ? -1 : 1);
      ctx.translate(-px, -py);
    }
    return true;
  }
  P.draw = function (h, x, y, w, hh, px, py, angle, flipX, flipY, alpha, clipped, clx, cly, clw, clh) {
    var pic = pictures[h];
    if (!pic || alpha <= 0) return;
    var saved = around(clipped, clx, cly, clw, clh, angle, flipX, flipY, px, py);
    ctx.globalAlpha = Math.min(1, alpha);
    ctx.drawImage(pic, x, y, w, hh);
    ctx.globalAlpha = 1;
    if (saved) ctx.restore();
  };
  P.fill = function (r, g, b, a, cx, cy, w, h, angle, clipped, clx, cly, clw, clh) {
    if (a <= 0) return;
    var saved = around(clipped, clx, cly, clw, clh, angle, 0, 0, cx, cy);
    ctx.fillStyle = css(r, g, b, a);
    ctx.fillRect(cx - w / 2, cy - h / 2, w, h);
    if (saved) ctx.restore();
  };
  P.shown = function () {
    P.shownAt = performance.now();
    dfMark('shown');
    if (canvas) canvas.setAttribute('data-shown', '1');
  };
  P.ended = function () {
    P.over = true;
    P.say('The game has ended. Reload the page to play again.');
  };
  P.say = function (text) {
    var el = document.getElementById('message');
    if (!el) return;
    el.textContent = text;
    el.hidden = false;
  };
  P.refuse = function (text) {
    P.refused = text;
    console.error(text);
    P.say(text);
  };
  P.refusal = function (name) {
    return 'dicefuse: another dicefuse is already playing on ' + name +
           '; close it first (it keeps its game in that store)';
  };
  P.open = function (address) { window.open(address, '_blank', 'noopener'); };

  // Sound: the context can only start from a touch, so it is made (or resumed) at the first pointerdown.
  P.startAudio = function () {
    var A = window.AudioContext || window.webkitAudioContext;
    if (!A) return;
    if (!audio) {
      audio = new A();
      P.audioContext = audio;
    }
    if (audio.state === 'suspended' && !document.hidden && !audioHeld) audio.resume();
  };
  P.audioHold = function (held) {
    audioHeld = held;
    if (!audio) return;
    if (held && audio.state === 'running') audio.suspend();
    else if (!held && audio.state === 'suspended' && !document.hidden) audio.resume();
  };
  P.audioRate = function () { return audio ? audio.sampleRate : 0; };
  P.audioClip = function (id, ptr, count, rate) {
    if (!audio || count <= 0) return;
    var buf = audio.createBuffer(1, count, rate);
    var out = buf.getChannelData(0);
    var src = new Int16Array(HEAP16.buffer, ptr, count);
    for (var i = 0; i < count; i++) out[i] = src[i] / 32768;
    clips[id] = buf;
    for (var k in loops) if (loops[k].clip === id) applyLoop(loops[k]);
  };
  P.audioPlay = function (id, volume) {
    if (!audio || !clips[id] || audio.state !== 'running') return;
    var s = audio.createBufferSource();
    s.buffer = clips[id];
    var g = audio.createGain();
    g.gain.value = volume;
    s.connect(g).connect(audio.destination);
    s.start();
  };
  function applyLoop(l) {
    if (l.node && (!l.playing || l.node.buffer !== clips[l.clip])) {
      l.node.stop();
      l.node = null;
    }
    if (!audio) return;
    if (l.playing && !l.node && clips[l.clip]) {
      l.node = audio.createBufferSource();
      l.node.buffer = clips[l.clip];
      l.node.loop = true;
      l.gain = audio.createGain();
      l.node.connect(l.gain).connect(audio.destination);
      l.node.start();
    }
    if (l.gain) l.gain.gain.value = l.volume;
  }
  P.audioLoop = function (source, id, playing, volume) {
    var l = loops[source] || (loops[source] = {});
    l.clip = id;
    l.playing = !!playing;
    l.volume = volume;
    applyLoop(l);
    if (!l.playing) delete loops[source];
  };

  // Storage: the store's folder goes to IndexedDB after every flush that wrote to it, one copy at a time.
  P.save = function () {
    P.saves++;
    if (saving) {
      saveAgain = true;
      return;
    }
    saving = true;
    FS.syncfs(false, function (err) {
      saving = false;
      if (err) console.warn('dicefuse: the game could not be written to the browser storage: ' + err);
      else P.saved++;
      if (saveAgain) {
        saveAgain = false;
        P.save();
        P.saves--;
      }
    });
  };
  P.idle = function () { return !saving && !saveAgain; };

  // One game per store. Web Locks where the page is a secure context; elsewhere a claim in localStorage that
  // its holder renews every second, which another tab takes over only once it has not been renewed for a few.
  P.claim = function (name, done) {
    var key = 'dicefuse-lock:' + name;
    if (navigator.locks && window.isSecureContext) {
      navigator.locks.request(key, {ifAvailable: true}, function (lock) {
        done(!!lock);
        if (lock) return new Promise(function () {});  // held as long as the page lives
      });
      return;
    }
    var me = Math.random().toString(36).slice(2) + Date.now();
    var stale = 4000;
    var timer = null;
    var claim = P.held = {key: key, id: me, held: false, renewals: 0};
    var read = function () {
      try { return JSON.parse(localStorage.getItem(key) || 'null'); } catch (e) { return null; }
    };
    var othersHold = function () {
      var held = read();
      return !!held && held.id !== me && Date.now() - held.at < stale;
    };
    var renew = function () {
      try { localStorage.setItem(key, JSON.stringify({id: me, at: Date.now()})); } catch (e) {}
      claim.renewals++;
    };
    var stop = function () {
      if (timer !== null) clearInterval(timer);
      timer = null;
    };
    // A browser may hold a hidden tab's timers back for longer than the claim stays fresh, and another tab
    // then takes the store: the next beat finds its claim and gives up.
    var beat = function () {
      if (!othersHold()) return renew();
      stop();
      claim.held = false;
      P.lost(name);
    };
    var take = function () {
      if (othersHold()) return false;
      renew();
      claim.held = true;
      if (timer === null) timer = setInterval(beat, 1000);
      return true;
    };
    var release = function () {
      stop();
      if (!claim.held) return;
      claim.held = false;
      var held = read();
      if (held && held.id === me) {
        try { localStorage.removeItem(key); } catch (e) {}
      }
    };
    if (!take()) {
      done(false);
      return;
    }
    // Leaving the page gives the store up, so another tab may take it while this one is in the back-forward
    // cache. Coming back from there, the page claims it again before it plays on, and if another tab holds
    // it now, this one stops with the refusal a second copy of the game gets.
    window.addEventListener('pagehide', release);
    P.reclaim = function () {
      if (P.refused !== null) return false;
      if (take()) return true;
      claim.held = false;
      stop();
      P.lost(name);
      return false;
    };
    done(true);
  };
  // Whether the page may play on as it comes back (Web Locks hold the store as long as the page lives).
  P.reclaim = function () { return P.refused === null; };
  // The store went to another tab: this page's game stops where it was saved, and says why.
  P.lost = function (name) {
    if (P.refused !== null) return;
    if (Module._df_page_stop) Module._df_page_stop();
    P.refuse(P.refusal(name));
  };

  // Events. One finger plays (the first one down); the canvas takes no gestures of the browser's
  // (touch-action: none), so a drag is the game's, not a scroll.
  var finger = null;
  function point(e) {
    var r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }
  P.listen = function () {
    canvas.addEventListener('pointerdown', function (e) {
      P.startAudio();
      if (finger !== null || (e.pointerType === 'mouse' && e.button !== 0)) return;
      finger = e.pointerId;
      try { canvas.setPointerCapture(e.pointerId); } catch (err) {}
      var p = point(e);
      Module._df_page_touch(0, p[0], p[1]);
      e.preventDefault();
    });
    canvas.addEventListener('pointermove', function (e) {
      if (e.pointerId !== finger) return;
      var list = e.getCoalescedEvents ? e.getCoalescedEvents() : [];
      var last = list.length ? list[list.length - 1] : e;
      var p = point(last);
      Module._df_page_touch(1, p[0], p[1]);
    });
    var up = function (e) {
      if (e.pointerId !== finger) return;
      finger = null;
      var p = point(e);
      Module._df_page_touch(2, p[0], p[1]);
    };
    canvas.addEventListener('pointerup', up);
    canvas.addEventListener('pointercancel', up);
    canvas.addEventListener('contextmenu', function (e) { e.preventDefault(); });
    // The mouse wheel (or a touchpad's two fingers) scrolls the list under the pointer, in notches: a
    // browser's notch is some 100 pixels, or 3 lines.
    canvas.addEventListener('wheel', function (e) {
      var per = e.deltaMode === 0 ? 100 : e.deltaMode === 1 ? 3 : 1;
      var p = point(e);
      Module._df_page_wheel(p[0], p[1], -e.deltaY / per);
      e.preventDefault();
    }, {passive: false});

    var codes = {ArrowLeft: 1, ArrowRight: 2, ArrowUp: 3, ArrowDown: 4, Enter: 5};
    window.addEventListener('keydown', function (e) {
      if (e.key === 'Escape') {
        Module._df_page_back();
      } else if (codes[e.key]) {
        Module._df_page_key(codes[e.key], 0);
      } else if (e.key === 'Tab' && !e.shiftKey) {
        // The game's own walk over its buttons, not the browser's over the page.
        Module._df_page_key(0, 9);
      } else if (e.key.length === 1 && !e.repeat && /[a-z0-9 ?]/i.test(e.key)) {
        Module._df_page_key(0, e.key.toLowerCase().charCodeAt(0));
      } else {
        return;
      }
      e.preventDefault();
    });

    // The browser's back is the game's back key: a state of our own is always on top of the history, so a
    // back leaves it (and comes here) and never the page.
    history.pushState({dicefuse: 1}, '');
    window.addEventListener('popstate', function () {
      history.pushState({dicefuse: 1}, '');
      Module._df_page_back();
    });

    // Going to the background is the application pause, which saves; coming back is the resume.
    var pause = function () {
      Module._df_page_pause(1);
      if (audio && audio.state === 'running') audio.suspend();
    };
    document.addEventListener('visibilitychange', function () {
      if (document.visibilityState === 'hidden') {
        pause();
      } else {
        if (!P.reclaim()) return;
        Module._df_page_pause(0);
        if (audio && audio.state === 'suspended' && !audioHeld) audio.resume();
      }
    });
    window.addEventListener('pagehide', pause);
    // Back from the back-forward cache the store is claimed again at once, shown or not (a tab in the
    // background holds its claim too); the game resumes when it is shown.
    window.addEventListener('pageshow', function (e) {
      if (e.persisted && P.reclaim() && document.visibilityState === 'visible') Module._df_page_pause(0);
    });
  };

  // What the page's tests read (never a way to play).
  window.dicefuse = {
    dump: function () { return JSON.parse(UTF8ToString(Module._df_page_dump())); },
    watched: function () { return JSON.parse(UTF8ToString(Module._df_page_watched())); },
    // A record's text checked as the embedded leaderboard service checks a posted score (src/app/page_main.cpp).
    verify: function (text, score) {
      FS.writeFile('/tmp/handed-in.rec', text);
      return UTF8ToString(Module._df_page_verify(score));
    },
    stats: function (from) { return JSON.parse(UTF8ToString(Module._df_page_stats(from || 0))); },
    shownAt: function () { return P.shownAt; },
    marks: function () {
      var out = {};
      performance.getEntriesByType('mark').forEach(function (m) {
        if (m.name.indexOf('df-') === 0) out[m.name.slice(3)] = m.startTime;
      });
      return out;
    },
    refused: function () { return P.refused; },
    // The claim on the store in localStorage (null where Web Locks hold it): held, renewals, key, id.
    claim: function () { return P.held && Object.assign({}, P.held); },
    saved: function () { return {requested: P.saves, written: P.saved, idle: P.idle()}; },
    files: function (folder) {
      var out = [];
      var walk = function (dir) {
        var names;
        try { names = FS.readdir(dir); } catch (e) { return; }
        names.forEach(function (n) {
          if (n === '.' || n === '..') return;
          var path = dir + '/' + n;
          var st = FS.stat(path);
          if (FS.isDir(st.mode)) walk(path);
          else out.push(path);
        });
      };
      walk(folder || DF_DATA);
      return out;
    },
    readText: function (path) { return FS.readFile(path, {encoding: 'utf8'}); },
    memory: function () {
      return {wasmHeapBytes: HEAPU8.length,
              jsHeapBytes: performance.memory ? performance.memory.usedJSHeapSize : null};
    },
  };
  return P;
})();

Module.onRuntimeInitialized = function () {
  dfMark('main');
  Module.dfPage.attach(document.getElementById('game'));
  Module.dfPage.listen();
};
