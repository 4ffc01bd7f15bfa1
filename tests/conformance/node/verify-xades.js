// Verifies XAdES signatures with xadesjs (on Node's WebCrypto). Reads jobs
// from standard input, one a line: <id> TAB <file> TAB <x509|certificate> TAB
// <certificate PEM>; writes <id> TAB <pass|fail> TAB <why> for each. The last
// Signature of the file is the one verified, every Reference included (the
// document, SignedProperties, KeyInfo).
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const readline = require('readline');
const xadesjs = require('xadesjs');

// The DOM and XPath of xadesjs's own dependencies.
const own = (name) => require(require.resolve(name, { paths: [require.resolve('xadesjs')] }));
const xmldom = own('@xmldom/xmldom');
xadesjs.setNodeDependencies({
  XMLSerializer: xmldom.XMLSerializer,
  DOMParser: xmldom.DOMParser,
  DOMImplementation: xmldom.DOMImplementation,
  xpath: own('xpath'),
});
xadesjs.Application.setEngine('NodeJS', crypto.webcrypto);
const dsig = 'http://www.w3.org/2000/09/xmldsig#';

async function publicKey(certificate, signed) {
  const spki = new crypto.X509Certificate(fs.readFileSync(certificate)).publicKey.export({ type: 'spki', format: 'der' });
  // Verify imports it again for the signature's own algorithm.
  return crypto.webcrypto.subtle.importKey('spki', spki, signed.Algorithm, true, ['verify']);
}

async function verify(file, source, certificate) {
  const document = xadesjs.Parse(fs.readFileSync(file, 'utf8'));
  const signatures = document.getElementsByTagNameNS(dsig, 'Signature');
  const signed = new xadesjs.SignedXml(document);
  signed.LoadXml(signatures[signatures.length - 1]);
  if (source === 'x509') return signed.Verify();
  if (source === 'certificate') return signed.Verify(await publicKey(certificate, signed));
  throw new Error(`unknown key source ${source}`);
}

// One job at a time, answered in the order they came.
const lines = readline.createInterface({ input: process.stdin });
let queue = Promise.resolve();
lines.on('line', (line) => {
  const [id, file, source, certificate] = line.split('\t');
  queue = queue.then(async () => {
    let result;
    try {
      result = (await verify(file, source, certificate)) ? 'pass\t' : 'fail\tthe signature does not verify';
    } catch (error) {
      result = `fail\t${String(error.message || error).replace(/\n/g, ' ')}`;
    }
    process.stdout.write(`${id}\t${result}\n`);
  });
});
