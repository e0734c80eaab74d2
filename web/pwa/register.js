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

  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  function register() {
    navigator.serviceWorker.register('sw.js').catch(function (e) {
      console.warn('dicefuse: no offline copy of the page:', e);
    });
  }
  // After the page's own loads, so the worker's first download does not compete with them.
  if (document.readyState === 'complete') register();
  else window.addEventListener('load', register);
})();
