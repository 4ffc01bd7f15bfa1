// Signs a document as a .NET program would, with SignedXml: RSA-SHA256,
// Canonical XML 1.0, one reference (the whole document, or "#" and an Id)
// with the enveloped-signature transform, the certificate and its key in
// KeyInfo, the Signature as the root's last child.
using System.IO;
using System.Security.Cryptography;
using System.Security.Cryptography.X509Certificates;
using System.Security.Cryptography.Xml;
using System.Text;
using System.Xml;

static class Signer
{
    public static string? Sign(string file, string output, string referenceUri, string keyPem, string certificatePem)
    {
        XmlDocument document = XmlInput.Load(file);
        using X509Certificate2 certificate = X509CertificateLoader.LoadCertificateFromFile(certificatePem);
        using RSA key = RSA.Create();
        key.ImportFromPem(File.ReadAllText(keyPem));

        var signed = new SignedXml(document) { SigningKey = key };
        signed.SignedInfo!.CanonicalizationMethod = SignedXml.XmlDsigC14NTransformUrl;
        signed.SignedInfo.SignatureMethod = SignedXml.XmlDsigRSASHA256Url;
        var reference = new Reference(referenceUri) { DigestMethod = SignedXml.XmlDsigSHA256Url };
        reference.AddTransform(new XmlDsigEnvelopedSignatureTransform());
        signed.AddReference(reference);
        signed.KeyInfo = new KeyInfo();
        signed.KeyInfo.AddClause(new RSAKeyValue(key));
        signed.KeyInfo.AddClause(new KeyInfoX509Data(certificate));
        signed.ComputeSignature();
        document.DocumentElement!.AppendChild(document.ImportNode(signed.GetXml(), true));
        Write(document, output);
        return null;
    }

    // In UTF-8, as the other signed texts are, carriage returns and white
    // space in attribute values as character references, so that the file
    // reads back as the tree that was signed.
    static void Write(XmlDocument document, string output)
    {
        if (document.FirstChild is XmlDeclaration declaration)
            declaration.Encoding = "UTF-8";
        var settings = new XmlWriterSettings
        {
            Encoding = new UTF8Encoding(false),
            NewLineHandling = NewLineHandling.Entitize,
        };
        using XmlWriter writer = XmlWriter.Create(output, settings);
        document.Save(writer);
    }
}
