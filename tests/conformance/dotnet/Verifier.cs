// Verifies the last Signature of a file with SignedXml, which finds the
// element of a reference by Id by itself (attributes Id, id and ID).
using System;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.Security.Cryptography.Xml;
using System.Xml;

static class Verifier
{
    // Null when the signature holds, else why not.
    public static string? Check(string file, string source, string certificateFile)
    {
        XmlDocument document = XmlInput.Load(file);
        XmlNodeList signatures = document.GetElementsByTagName("Signature", SignedXml.XmlDsigNamespaceUrl);
        if (signatures.Count == 0)
            return "no Signature";
        var signed = new SignedXml(document);
        signed.LoadXml((XmlElement)signatures[signatures.Count - 1]!);
        bool holds;
        switch (source)
        {
            case "keyvalue":
                using (RSA key = KeyValue(signed.KeyInfo))
                    holds = signed.CheckSignature(key);
                break;
            case "x509":
                using (X509Certificate2 certificate = KeyInfoCertificate(signed.KeyInfo))
                    holds = signed.CheckSignature(certificate, true);
                break;
            case "certificate":
                using (X509Certificate2 certificate = X509CertificateLoader.LoadCertificateFromFile(certificateFile))
                    holds = signed.CheckSignature(certificate, true);
                break;
            default:
                throw new ArgumentException("unknown key source " + source);
        }
        return holds ? null : "the signature does not verify";
    }

    static RSA KeyValue(KeyInfo keyInfo)
    {
        foreach (KeyInfoClause clause in keyInfo)
            if (clause is RSAKeyValue value)
            {
                // The clause's key belongs to the clause; the caller owns this copy.
                RSA key = RSA.Create();
                key.ImportParameters(value.Key.ExportParameters(false));
                return key;
            }
        throw new ArgumentException("no RSAKeyValue in KeyInfo");
    }

    static X509Certificate2 KeyInfoCertificate(KeyInfo keyInfo)
    {
        foreach (KeyInfoClause clause in keyInfo)
            if (clause is KeyInfoX509Data data && data.Certificates is { Count: > 0 } certificates)
                return X509CertificateLoader.LoadCertificate(((X509Certificate)certificates[0]!).GetRawCertData());
        throw new ArgumentException("no X509Certificate in KeyInfo");
    }
}
