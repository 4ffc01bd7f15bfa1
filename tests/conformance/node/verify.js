// Verifies signatures with xml-crypto. Reads jobs from standard input, one a
// line: <id> TAB <file> TAB <x509|certificate> TAB <certificate PEM>; writes
// <id> TAB <pass|fail> TAB <why> for each. The last Signature of the file is
// the one verified.
'use strict';
const fs = require('fs');
const readline = require('readline');
const { DOMParser } = require('@xmldom/xmldom');
const { SignedXml } = require('xml-crypto');

const dsig = 'http://www.w3.org/2000/09/xmldsig#';

function verify(file, source, certificate) {
  const xml = fs.readFileSync(file, 'utf8');
  const document = new DOMParser({ errorHandler: { warning: () => {}, error: () => {} } }).parseFromString(xml, 'text/xml');
  const signatures = document.getElementsByTagNameNS(dsig, 'Signature');
  const options = {
    x509: { getCertFromKeyInfo: SignedXml.getCertFromKeyInfo },
    certificate: { publicCert: fs.readFileSync(certificate) },
  }[source];
  if (!options) throw new Error(`unknown key source ${source}`);
  const signed = new SignedXml(options);
  signed.loadSignature(signatures[signatures.length - 1]);
  return signed.checkSignature(xml);
}

const lines = readline.createInterface({ input: process.stdin });
lines.on('line', (line) => {
  const [id, file, source, certificate] = line.split('\t');
  let result;
  try {
    result = verify(file, source, certificate) ? 'pass\t' : 'fail\tthe signature does not verify';
  } catch (error) {
    result = `fail\t${String(error.message || error).replace(/\n/g, ' ')}`;
  }
  process.stdout.write(`${id}\t${result}\n`);
});
