// The program sees node's environment, as the native game sees its own: emscripten would otherwise hand it a
// made-up one (HOME=/home/web_user, PATH=/, ...), and the game finds its settings file and its caches through
// HOME and the XDG variables. A made-up variable that node does not have stays unset. (A program that reads
// no variable has no ENV at all.)
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  if (typeof ENV === 'undefined') return;
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) {
    ENV[name] = undefined;
  });
  Object.keys(process.env).forEach(function (name) {
    ENV[name] = process.env[name];
  });
});
