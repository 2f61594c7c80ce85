'use strict';
// serve.js ROOT [PORT]: serves the folder ROOT (the site, bandas/) on
// 127.0.0.1 at PORT (8080; 0 picks a free one) and prints its address; it
// runs until it is stopped. `tools/dev web --serve` runs it on the build
// tree's site.
//
// As a module, serveSite(root, { port, path, maxAge }) serves ROOT under PATH
// ('/' or e.g. '/tools/bandas/'), each file to be kept maxAge seconds where
// given (as a host set up for speed sends it), else asked for again each
// time; it resolves to { url, root, reachable, close() }:
// the tests change `root` to serve another release at the same address, and
// clear `reachable` to make the host vanish (every connection is dropped).
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

function fileFor(root, base, urlPath) {
  let name;
  try {
    name = decodeURIComponent(urlPath.split('?')[0]);
  } catch (error) {
    return null;
  }
  if (!name.startsWith(base)) return null;
  name = name.slice(base.length) || 'index.html';
  if (name.endsWith('/')) name += 'index.html';
  const parts = name.split('/');
  if (parts.some((part) => part === '' || part === '.' || part === '..')) return null;
  return path.join(root, ...parts);
}

function serveSite(root, { port = 0, path: base = '/', maxAge } = {}) {
  const sockets = new Set();
  let reachable = true;
  const site = {
    root,
    url: '',
    get reachable() {
      return reachable;
    },
    set reachable(value) {
      reachable = value;
      if (!value) for (const socket of sockets) socket.destroy();
    },
    close() {
      for (const socket of sockets) socket.destroy();
      return new Promise((resolve) => server.close(() => resolve()));
    },
  };
  const server = http.createServer((request, response) => {
    if (!reachable) {
      request.socket.destroy();
      return;
    }
    const file = fileFor(site.root, base, request.url);
    let body = null;
    if (file && (request.method === 'GET' || request.method === 'HEAD')) {
      try {
        body = fs.readFileSync(file);
      } catch (error) {
        body = null;
      }
    }
    if (!body) {
      response.writeHead(404, { 'Content-Type': 'text/plain; charset=utf-8' });
      response.end('not found\n');
      return;
    }
    // Without maxAge, asked again each time, as a plain host without
    // settings would be asked for a new release.
    response.writeHead(200, {
      'Content-Type': kTypes[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
      'Cache-Control': maxAge === undefined ? 'no-cache' : `max-age=${maxAge}`,
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  server.on('connection', (socket) => {
    if (!reachable) {
      socket.destroy();
      return;
    }
    sockets.add(socket);
    socket.on('close', () => sockets.delete(socket));
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      site.url = `http://127.0.0.1:${server.address().port}${base}`;
      resolve(site);
    });
  });
}

module.exports = { serveSite };

if (require.main === module) {
  const [root, port = '8080'] = process.argv.slice(2);
  if (!root || !/^\d+$/.test(port)) {
    console.error('usage: serve.js ROOT [PORT]');
    process.exit(2);
  }
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve.js: no site in ${root}: build it first (cmake --build build/native --target bandas_site)`);
    process.exit(1);
  }
  serveSite(root, { port: Number(port) }).then((site) => {
    console.log(`The site is at ${site.url} (Ctrl+C stops it)`);
  }, (error) => {
    console.error(`serve.js: cannot serve on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
