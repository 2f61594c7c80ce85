'use strict';
// How a Content-Security-Policy names one inline script or style: the
// SHA-256 of its text, exactly as it stands between the tags. The page is
// made with it, and the browser tests allow a script of theirs with it.
const crypto = require('crypto');

const cspHash = (text) => `'sha256-${crypto.createHash('sha256').update(text, 'utf8').digest('base64')}'`;

module.exports = { cspHash };
