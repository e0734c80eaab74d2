// The page's one script tag for being an app: registers the service worker (sw.js, beside the page) that
// keeps the page and what it loads for playing offline, and adds what iOS reads when the page is added to
// the home screen. A service worker exists only in a secure context (https, or this machine's own address).
(function () {
  'use strict';
  var head = document.head || document.documentElement;
  function add(tag, attrs) {
    var e = document.createElement(tag);
    for (var k in attrs) e.setAttribute(k, attrs[k]);
    head.appendChild(e);
  }
  if (!document.querySelector('link[rel="apple-touch-icon"]')) add('link', { rel: 'apple-touch-icon', href: 'icons/icon-192.png' });
  if (!document.querySelector('meta[name="theme-color"]')) add('meta', { name: 'theme-color', content: '#24407F' });
  if (!document.querySelector('meta[name="apple-mobile-web-app-capable"]')) add('meta', { name: 'apple-mobile-web-app-capable', content: 'yes' });

  // window.dicefuseOffline: a promise of the number of files the worker keeps once it is ready (false where
  // there can be no worker, or it failed), for a page that wants to say it will work offline.
  if (!('serviceWorker' in navigator) || !window.isSecureContext) {
    window.dicefuseOffline = Promise.resolve(false);
    return;
  }
  var done;
  window.dicefuseOffline = new Promise(function (resolve) { done = resolve; });
  function register() {
    navigator.serviceWorker.register('sw.js').then(function () {
      return navigator.serviceWorker.ready;
    }).then(function (reg) {
      // This first visit's files came before the worker did, so it has seen none of them: name them to it
      // (it keeps those it may), so that the game runs offline after one visit, whatever its files are.
      var urls = performance.getEntriesByType('resource').map(function (e) { return e.name; })
        .filter(function (u) { return u.indexOf(location.origin + '/') === 0; });
      var channel = new MessageChannel();
      channel.port1.onmessage = function (e) { done(e.data.kept); };
      reg.active.postMessage({ keep: urls }, [channel.port2]);
    }).catch(function (e) {
      console.warn('dicefuse: no offline copy of the page:', e);
      done(false);
    });
  }
  // After the page's own loads, so the worker's first download does not compete with them.
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
})();
