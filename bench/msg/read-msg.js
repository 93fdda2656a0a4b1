// SPDX-License-Identifier: GPL-3.0-or-later
// The side-by-side reader of compare-msgreader.sh: reads every ".msg" of a folder with the npm
// package @kenjiuno/msgreader and prints name, sender and date, one line a file, as
// `kavio-cli preview --format tsv` does. MSGREADER_DIR names the folder it was installed into.
//   node read-msg.js FOLDER
'use strict';
const fs = require('fs');
const path = require('path');
const { createRequire } = require('module');

const installed = process.env.MSGREADER_DIR || '/tmp/msgreader-bench';
const MsgReader = createRequire(path.join(installed, 'package.json'))('@kenjiuno/msgreader').default;

const folder = process.argv[2];
let unreadable = 0;
for (const name of fs.readdirSync(folder).sort()) {
  if (!name.toLowerCase().endsWith('.msg')) continue;
  try {
    const data = fs.readFileSync(path.join(folder, name));
    const info = new MsgReader(data).getFileData();
    const date = info.clientSubmitTime || info.messageDeliveryTime || info.creationTime || '';
    process.stdout.write(`${name}\t${info.senderName || ''}\t${info.senderEmail || ''}\t${date}\n`);
  } catch (error) {
    ++unreadable;
    process.stdout.write(`${name}\t\t\t(${error.code || error.message})\n`);
  }
}
if (unreadable) process.stderr.write(`${unreadable} unreadable\n`);
