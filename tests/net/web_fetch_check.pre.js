// A small HTTP server in the check's own node process (the check returns to node's event loop between its
// frames, so the server answers while it runs), and the page's way of fetching: no child node.
Module.dfFetchAsync = true;
Module.dfCheckPort = 0;
Module.dfClosedPort = 0;
(function () {
  const http = require('http');
  const server = http.createServer(function (req, res) {
    let body = '';
    req.on('data', function (piece) { body += piece; });
    req.on('end', function () {
      res.writeHead(409, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ method: req.method, url: req.url, authorization: req.headers['authorization'] || '',
                               type: req.headers['content-type'] || '', body: body }));
    });
  });
  server.listen(0, '127.0.0.1', function () { Module.dfCheckPort = server.address().port; });
  server.unref();
  // A port that was just free: nothing listens there.
  const closed = http.createServer();
  closed.listen(0, '127.0.0.1', function () {
    const port = closed.address().port;
    closed.close(function () { Module.dfClosedPort = port; });
  });
})();
